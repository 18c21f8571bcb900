#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Find Text": searches the active document with the shared search state.
// Constructing it is its Load.
class frmFind : public QDialog {
    Q_OBJECT
public:
    explicit frmFind(QWidget *parent = nullptr);
    ~frmFind() override;

    QLabel *Label1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::array<QRadioButton *, 2> optDirection{};
    QCheckBox *chkCase = nullptr;
    QCheckBox *chkWord = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdcancel = nullptr;
    QPushButton *cmdHelp = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void Text1_Change();
    void chkCase_Click();
    void chkWord_Click();
    void optDirection_Click(int index);
    void cmdFind_Click();
    void cmdcancel_Click();
    void cmdHelp_Click();
};
