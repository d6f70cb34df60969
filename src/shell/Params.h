#pragma once
// "Program paraméterek": the working context as it stands, and the about box.

#include <QDialog>

class QLabel;

namespace gabrolix::shell {

class WorkContext;

class TfrmParams : public QDialog {
public:
    explicit TfrmParams(const WorkContext& ctx, QWidget* parent = nullptr);
    // A path longer than 30 characters: its first 29, a line break, then characters 30 to 279.
    static QString WrapPath(const QString& path);
    // The value label of a row, by its caption ("DbPath:").
    QLabel* value(const QString& caption) const;
};

class TAboutBox : public QDialog {
public:
    explicit TAboutBox(const WorkContext& ctx, QWidget* parent = nullptr);
    QLabel *lblNev = nullptr, *lblCim = nullptr, *lblVer = nullptr;
};

}  // namespace gabrolix::shell
