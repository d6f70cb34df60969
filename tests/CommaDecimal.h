#pragma once
// The C library's numbers in a locale whose decimal separator is a comma, as a
// Hungarian desktop sets them for the program (Qt applies the environment's
// locale at start-up). The locale is built for the test with localedef; when
// that cannot be done here, active() is false and the test skips.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <clocale>
#include <cstdlib>
#include <string>

class CommaDecimal {
public:
    CommaDecimal()
    {
        if (const char* old = std::getenv("LOCPATH"))
            m_oldLocPath = old, m_hadLocPath = true;
        m_oldNumeric = std::setlocale(LC_NUMERIC, nullptr);
        if (!m_dir.isValid())
            return;
        QFile source(m_dir.filePath(QStringLiteral("vesszo")));
        if (!source.open(QIODevice::WriteOnly))
            return;
        QTextStream(&source) << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3\n"
                                "END LC_NUMERIC\n";
        source.close();
        // Only the numbers are defined: localedef says so and exits 1, having written them.
        QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-c"), QStringLiteral("-i"), source.fileName(), m_dir.filePath("xx_VV")});
        setenv("LOCPATH", QFile::encodeName(m_dir.path()).constData(), 1);
        m_active = std::setlocale(LC_NUMERIC, "xx_VV") != nullptr && std::localeconv()->decimal_point[0] == ',';
    }
    ~CommaDecimal()
    {
        std::setlocale(LC_NUMERIC, m_oldNumeric.c_str());
        if (m_hadLocPath)
            setenv("LOCPATH", m_oldLocPath.c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    CommaDecimal(const CommaDecimal&) = delete;
    CommaDecimal& operator=(const CommaDecimal&) = delete;

    bool active() const { return m_active; }

private:
    QTemporaryDir m_dir;
    std::string m_oldNumeric, m_oldLocPath;
    bool m_hadLocPath = false;
    bool m_active = false;
};
