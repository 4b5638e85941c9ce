#pragma once
// The main menu: logs the operator in when first shown and opens the working
// windows. Closing it ends the program, once every window's unsaved edits are
// saved or discarded as the user says; the user may also stay.
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

class TfMenueTransp : public QWidget {
    Q_OBJECT
public:
    // `arguments` are the command-line arguments after the program name.
    explicit TfMenueTransp(const QStringList& arguments, QWidget* parent = nullptr);

    QFrame* ScrollBoxHeader;
    QLabel* LabelNumeApp;
    QLabel* LabelBazaDate;
    QLabel* LabelUser;
    QFrame* ScrollBoxMenu;
    QPushButton* ButtonDocETransp;
    QPushButton* ButtonArticole;
    QPushButton* ButtonCertifDigitale;
    QPushButton* ButtonNotificariETransp;
    QCheckBox* CheckBoxUseAPI;
    QFrame* ScrollBox1;
    QLabel* Label1;

    void FormCreate();
    void FormShow();
    void ButtonDocETranspClick();
    void ButtonArticoleClick();
    void ButtonCertifDigitaleClick();
    void ButtonNotificariETranspClick();
    void CheckBoxUseAPIClick();

    const QStringList& arguments() const { return args_; }

signals:
    // The company database is open: its first query has been answered. It
    // comes before the operator's password is judged, whatever the later
    // steps of the login do.
    void companyDatabaseOpen();
    // The menu was closed: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void copyArguments();
    QStringList args_;
    bool shownOnce_ = false;
};

extern TfMenueTransp* fMenueTransp;
