/*
 * Answers file dialogs with a chosen file and searches shown messages, and removes the file hook
 * at tear-down so no chosen file answers a later test's dialogs.
 */
#include "AdminFormsFixture.h"

#include "widgets/Modal.h"

void AdminFormsFixture::TearDown()
{
    gabrolix::widgets::SetFileHook({});
    MasterTest::TearDown();
}

bool AdminFormsFixture::shown(const QString& caption, const QString& part) const
{
    for (const auto& m : messages)
        if (m.caption == caption && m.text.contains(part))
            return true;
    return false;
}

void AdminFormsFixture::chooseFile(const QString& file)
{
    // The request is ignored, so every dialog gets this file until the next call or tear-down.
    gabrolix::widgets::SetFileHook([file](const gabrolix::widgets::FileRequest&) { return file; });
}
