#pragma once

#include <QDialog>

class QLabel;

// "About Jotwell": title, version and the maker, copyright and description
// from the build's version information. Modal, so the windows behind it
// take no input while it shows.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);
    ~AboutDialog() override;

    // The information block: "By", the maker, the copyright and the
    // description, each followed by an empty line, even when it is empty.
    static QString infoText(const QString &company, const QString &copyright, const QString &description);

private:
    QLabel *m_title = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_info = nullptr;
};
