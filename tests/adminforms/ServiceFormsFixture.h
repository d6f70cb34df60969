#pragma once
// The shell's test bed with a local web service on 127.0.0.1 configured as the
// installation's service (plain http: allowed), a program version and a recipient.

#include "LocalHttpServer.h"
#include "ShellFixture.h"

#include <memory>

class ServiceFormsTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Texts of the messages shown so far, "caption|text".
    QStringList shown() const;

    std::unique_ptr<LocalHttpServer> server;
    QStringList openedUrls;  // what the upgrade page hook was asked to open
};
