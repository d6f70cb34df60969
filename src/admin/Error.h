#pragma once
// The errors of the administration tools carry a readable Hungarian message.

#include <QString>
#include <stdexcept>

namespace gabrolix::admin {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace gabrolix::admin
