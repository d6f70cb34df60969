#pragma once
// The help viewer: shows a page of the HtmlHelp folder of the program path.

#include <QDialog>

class QPushButton;
class QTextBrowser;
class QUrl;

namespace gabrolix::shell {

class WorkContext;

class TfrmHelp : public QDialog {
public:
    // Pages come from <programPath>/HtmlHelp.
    explicit TfrmHelp(const QString& programPath, QWidget* parent = nullptr);
    // Shows the topic modally, or warns when its file does not exist.
    // File names are matched without regard to letter case.
    void ShowTopic(const QString& topic);
    // The file a topic resolves to; empty when there is none.
    QString TopicPath(const QString& topic) const;

    QTextBrowser* browser = nullptr;
    QPushButton *btnBackward = nullptr, *btnHome = nullptr, *btnForward = nullptr, *btnNyomtat = nullptr,
                *btnBezar = nullptr;

private:
    void btnBackwardClick();
    void btnForwardClick();
    void btnHomeClick();
    void btnNyomtatClick();
    void followLink(const QUrl& link);
    void centre();

    QString m_programPath;
};

// Creates the viewer with the owner, shows the topic, frees it.
void ShowHelpTopic(QWidget* owner, const QString& programPath, const QString& topic);

// Makes ShowHelpTopic over the context's program path the way every help button
// and F1 shows its topic.
void InstallHelpHandler(const WorkContext& ctx);

}  // namespace gabrolix::shell
