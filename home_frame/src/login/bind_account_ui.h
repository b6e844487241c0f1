/*
 * Declares the widgets for binding an account to a phone number: an error toast, a form holding
 * one candidate account, and the page that offers both the bind form and the choice list. User
 * input leaves the page by signals, as plain strings or as the chosen Spinner, so the connected
 * code acts on it. A picked account starts as the Spinner inside a SpinnerForm and travels by
 * signal to the page, which has its own selectedAccount.
 */
#pragma once

#include <home_frame/home_records.h>

#include <QDialog>
#include <QMap>
#include <QWidget>

// Forward declarations are enough here because these classes appear only as pointers. Spinner is
// held by value below, so its full definition has to come from home_records.h.
class InternationalCode;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkReply;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTextEdit;
class QTimer;

// The small toast the binding page shows its errors in.
class ErrorMsg : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorMsg(QWidget *parent = nullptr);
    void setErrorText(const QString &text);
    QString errorText() const;

private:
    QGridLayout *m_pGridLayout = nullptr;
    QLabel *m_pLabelError = nullptr;
};

// One account offered on the account choice page.
class SpinnerForm : public QDialog
{
    Q_OBJECT
public:
    explicit SpinnerForm(QWidget *parent = nullptr);
    void setSpinner(const BindAccountHelp::Spinner &spinner);
    void setChecked(bool checked);
    bool isChecked() const;
    // Refers to the form's own member, so the reference is valid only while this form lives. Copy
    // the Spinner if it must outlast the row.
    const BindAccountHelp::Spinner &candidate() const { return spinner; }
    QString accountNickText() const;
    QString curriculumText() const;
    bool hasPicture() const;

signals:
    // The argument is a non-const reference, which Qt cannot queue, so this signal needs a direct
    // connection. A receiver works on the sender's object and not on a copy.
    void signal_radioOk(BindAccountHelp::Spinner &spinner);

public slots:
    void slot_radioButtonOK();

private:
    BindAccountHelp::Spinner spinner;
    // Qt's automatic exclusion covers only radio buttons with the same parent. With one button
    // inside each form, checking one row does not by itself clear the others.
    QRadioButton *m_pRadioButtonOK = nullptr;
    QLabel *m_pLabelAccountNick = nullptr;
    QLabel *m_pLabelPicture = nullptr;
    QLabel *labelBindCurriculum = nullptr;
    QFrame *m_pLine = nullptr;
};

// Binds the account just signed in with to a phone number (or completes it as
// a new registration), and carries the account choice page.
class BindAccountUI : public QWidget
{
    Q_OBJECT
public:
    explicit BindAccountUI(QWidget *parent = nullptr);

    void showBindForm();
    void clearInputs();
    void setTitleText(const QString &text);
    void setPhoneState(int state);
    void insertInternationalCode(QMap<QString, QString> codes);
    void showErrorMsg(const QString &text);

    void setAccountChoiceList(const QVector<BindAccountHelp::Spinner> &accounts);
    void addAccountRow(const BindAccountHelp::Spinner &account);
    void clearAccountRows();
    void uncheckAllRows();

    int phoneState() const { return m_phoneState; }
    ErrorMsg *errorToast() const { return errorMsg; }
    QTimer *countdownTimerObject() const { return countdownTimer; }
    QTimer *errorTimerObject() const { return errorTimer; }
    InternationalCode *picker() const { return codePicker; }
    // Before any choice this is a default-constructed Spinner, so there is no null to test for.
    // The reference follows later changes to the page's member.
    const BindAccountHelp::Spinner &selected() const { return selectedAccount; }

signals:
    void signal_BindAccountUI_phoneNumber(QString phone);
    void signal_BindAccountUI_onMobile(QString phone, QString code, QString password, QString nick);
    void signal_BindAccountUI_quit();
    void signal_BindAccountUI_login();
    void signal_BindAccountUI_Min();
    void signal_BindAccountUI_ok(BindAccountHelp::Spinner &account);

public slots:
    void slot_pushButtonMin();
    void slot_pushButtonMins_2();
    void slot_pushButtonQuit();
    void slot_pushButtonQuits_2();
    void slot_pushButtonLogin();
    void slot_pushButtonCode();
    void slot_timer();
    void slot_pushButtonComplete();
    void slot_showInternationalCodeUI();
    // Takes the same single string that InternationalCode::signal_SendInternationalCode carries,
    // which is the code text of the clicked row and not its name.
    void slot_sendInternationalCode(QString code);
    void slot_timerError();
    void slot_displayEdit(QString text);
    void slot_radioOk(BindAccountHelp::Spinner &account);
    void slot_pushButtonDetermine();
    // The signature fits QNetworkAccessManager::finished. Qt leaves the reply to its receiver, and
    // it must be released with deleteLater(), not deleted directly, inside such a slot.
    void slot_replyPixmapLoad(QNetworkReply *reply);

private:
    void setupUi();
    QWidget *buildBindPage();
    QWidget *buildChoicePage();
    bool failSubmit(const QString &message);
    // Where the toast shows: the free band under the title bar.
    QPoint toastPlace() const;

public:
    // The form's widgets, addressed by the skin and the tests by name.
    QStackedWidget *stackedWidget_2 = nullptr;
    QStackedWidget *stackedWidget_5 = nullptr;
    QLabel *labelAccounts = nullptr;
    QPushButton *pushButtonMins = nullptr;
    QPushButton *pushButtonQuits = nullptr;
    QWidget *widget_5 = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QLineEdit *lineEditCode = nullptr;
    QPushButton *pushButtonSearch = nullptr;
    QLineEdit *lineEditPhones = nullptr;
    QLineEdit *lineEditCodes = nullptr;
    QPushButton *pushButtonCodes = nullptr;
    QWidget *widget_2 = nullptr;
    QLabel *labelPSDs = nullptr;
    QLineEdit *lineEditPSDs = nullptr;
    QLabel *labelPasswords = nullptr;
    QWidget *widget_3 = nullptr;
    QLabel *labelSetNicks = nullptr;
    QLineEdit *lineEditNicks = nullptr;
    QLabel *labelNicks = nullptr;
    QPushButton *pushButtonCompletes = nullptr;
    QPushButton *pushButtonContacts = nullptr;
    QLabel *labelHeads = nullptr;
    QPushButton *pushButtonLogins = nullptr;
    QPushButton *pushButtonContacts_2 = nullptr;
    QLabel *label_13 = nullptr;
    QPushButton *pushButtonMins_2 = nullptr;
    QPushButton *pushButtonQuits_2 = nullptr;
    QTextEdit *textEdit = nullptr;
    QListWidget *listWidget = nullptr;
    QPushButton *pushButtonDetermine = nullptr;
    QPushButton *pushButtoncontact = nullptr;

private:
    QString countryCode = QStringLiteral("86");
    // Kept apart from countdownTimer because a QTimer knows its interval but not how many ticks
    // remain.
    int countdown = 60;
    // A page whose state has not been set yet reports -1 through phoneState().
    int m_phoneState = -1;
    bool codePickerShown = false;
    BindAccountHelp::Spinner selectedAccount;
    InternationalCode *codePicker = nullptr;
    QWidget *titleBar = nullptr;
    ErrorMsg *errorMsg = nullptr;
    QTimer *countdownTimer = nullptr;
    QTimer *errorTimer = nullptr;
};
