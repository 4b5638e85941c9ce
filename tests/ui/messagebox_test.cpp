// Message boxes and the default error dialog: exceptions of handlers end in
// the dialog with their exact message instead of ending the program.
#include "platform/ui/messagebox.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/core/busy.h"
#include "platform/core/error.h"
#include "platform/ui/savedialog.h"

using namespace vx::ui;

namespace {

// Under this recorder the boxes are recorded instead of shown, and question returns false.
TEST(MessageBoxTest, BoxesCarryTheApplicationsNameAndTheirKind)
{
    MessageRecorder rec(false);
    MessageBox::showMessage("Fisierul a fost exportat.");
    MessageBox::showError("Nu exista nici un certificat valid");
    EXPECT_FALSE(MessageBox::question("Stergeti?"));
    ASSERT_EQ(rec.messages().size(), 3u);
    EXPECT_EQ(rec.messages()[0].kind, MessageKind::Information);
    // The caption is the display name set on the application in main.
    EXPECT_EQ(rec.messages()[0].caption, "Vorbalix");
    EXPECT_EQ(rec.messages()[1].kind, MessageKind::Error);
    EXPECT_EQ(rec.messages()[2].kind, MessageKind::Question);
    EXPECT_EQ(rec.texts(),
              QStringList({"Fisierul a fost exportat.", "Nu exista nici un certificat valid", "Stergeti?"}));
    // errors() keeps only the Error-kind texts, while texts() holds all three in order.
    EXPECT_EQ(rec.errors(), QStringList({"Nu exista nici un certificat valid"}));
}

// A choice shows one button per answer and returns the one pressed; closing
// the box with Escape chooses the last answer.
TEST(MessageBoxTest, AChoiceReturnsTheAnswerPressed)
{
    // No recorder may be active, so choose opens a real modal box that the timer callback can
    // find.
    ASSERT_FALSE(MessageBox::hasTestSink());
    const QStringList answers{"Salveaza", "Renunta la modificari", "Ramai in program"};
    struct Case {
        const char* name;
        std::function<void(QMessageBox*)> act;
        int chosen;
    };
    const Case cases[] = {
        {"second answer",
         [&](QMessageBox* b) {
             for (QAbstractButton* button : b->buttons())
                 if (button->text() == answers[1]) button->click();
         },
         1},
        {"escape", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        // The zero-delay timer fires once the modal loop of choose runs; it records the button
        // texts, then clicks or presses Escape.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons()) shown << b->text();
            c.act(box);
        });
        EXPECT_EQ(MessageBox::choose("Fereastra \"fArticole\" are modificari nesalvate.", answers), c.chosen);
        // Sorting makes the check independent of the order in which the box lists its buttons.
        shown.sort();
        QStringList expected = answers;
        expected.sort();
        EXPECT_EQ(shown, expected);
    }

    MessageRecorder rec;
    // With a recorder, setChoice names the answer to return; "Ramai in program" is index 2 of
    // answers.
    rec.setChoice("Ramai in program");
    EXPECT_EQ(MessageBox::choose("?", answers), 2);
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0].kind, MessageKind::Choice);
    EXPECT_EQ(rec.messages()[0].answers, answers);
}

// Work in progress shows the busy cursor; a box shown meanwhile waits for the
// user and shows the arrow, and the busy cursor comes back after it.
TEST(MessageBoxTest, ABoxShownDuringWorkShowsTheArrow)
{
    ASSERT_FALSE(MessageBox::hasTestSink());
    // BusyCursor sets the wait cursor as the override for as long as it lives, as the next
    // assertion checks.
    vx::BusyCursor busy;
    ASSERT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Qt::CursorShape shown = Qt::WaitCursor;
    // Runs inside the modal box: samples the override cursor there, then dismisses the box with
    // Escape.
    QTimer::singleShot(0, [&] {
        shown = QGuiApplication::overrideCursor()->shape();
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
    });
    MessageBox::question("Trimiteti din nou?", DefaultAnswer::No);
    EXPECT_EQ(shown, Qt::ArrowCursor);
    // Once the box closes, the wait cursor is back while busy is still alive.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

TEST(MessageBoxTest, RecordersNestAndRestoreTheOuterOne)
{
    // The innermost recorder takes the messages; when inner is destroyed, messages go to outer
    // again, which never sees "inner".
    MessageRecorder outer;
    {
        MessageRecorder inner;
        MessageBox::showMessage("inner");
        EXPECT_EQ(inner.texts(), QStringList({"inner"}));
    }
    MessageBox::showMessage("outer");
    EXPECT_EQ(outer.texts(), QStringList({"outer"}));
}

TEST(MessageBoxTest, GuardedHandlersShowTheirErrorInTheDialog)
{
    MessageRecorder rec;
    QPushButton button;
    int after = 0;
    // Two guarded handlers on one signal: the first takes no argument, the second takes the bool
    // of clicked.
    connectGuarded(&button, &QPushButton::clicked, &button, [] { throw vx::Error("Apasati butonul \"Cauta\"."); });
    connectGuarded(&button, &QPushButton::clicked, &button, [&](bool) {
        ++after;
        throw std::runtime_error("disk full");
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(rec.errors(), QStringList({"Apasati butonul \"Cauta\".", "disk full"}));
    EXPECT_EQ(after, 1);  // the first handler's error does not stop the second

    rec.clear();
    // With a null context, guarded returns a callable; wrapped(1) does not throw, wrapped(2) does,
    // so "x=2" is the only recorded error.
    auto wrapped = guarded(nullptr, [](int x) {
        if (x > 1) throw vx::Error(QString("x=%1").arg(x));
    });
    wrapped(1);
    wrapped(2);
    EXPECT_EQ(rec.errors(), QStringList({"x=2"}));
}

TEST(MessageBoxTest, ErrorsReportedByOtherLayersReachTheDialog)
{
    MessageRecorder rec;
    // After installErrorDialog, messages from vx::guard and vx::reportError reach the dialog,
    // captured here by rec.
    installErrorDialog(*qApp);
    vx::guard([] { throw vx::Error("Eroare la conectare"); });
    vx::reportError("User, password eronate.");
    EXPECT_EQ(rec.errors(), QStringList({"Eroare la conectare", "User, password eronate."}));
}

// A widget whose event handler throws: the application object shows the
// error instead of ending the program.
class Thrower : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override { throw vx::Error("Tip Operatiune lipsa"); }
};

TEST(MessageBoxTest, ApplicationCatchesWhatReachesTheEventLoop)
{
    // The catching needs the vx::ui::Application created in main.
    ASSERT_NE(qobject_cast<Application*>(qApp), nullptr);
    MessageRecorder rec;
    Thrower w;
    // The exception leaves mousePressEvent during event dispatch and is expected to be recorded as
    // an error rather than end the program.
    QTest::mouseClick(&w, Qt::LeftButton);
    EXPECT_EQ(rec.errors(), QStringList({"Tip Operatiune lipsa"}));
}

}  // namespace

namespace {

TEST(SaveDialogTest, ProposesTheNameAndReturnsTheChoice)
{
    SaveDialog dlg;
    dlg.setFilter("*.xlsx");
    dlg.setFileName("/home/u/Documents/ToateArticolele.xlsx");
    QString proposed, filter;
    // The test answer replaces the user: it reads the proposed name and filter, then returns the
    // chosen path.
    SaveDialog::setTestAnswer([&](const SaveDialog& d) {
        proposed = d.fileName();
        filter = d.filter();
        return QString("/tmp/a.xlsx");
    });
    // A non-empty answer makes execute return true and become the new file name.
    EXPECT_TRUE(dlg.execute());
    EXPECT_EQ(proposed, "/home/u/Documents/ToateArticolele.xlsx");
    EXPECT_EQ(filter, "*.xlsx");
    EXPECT_EQ(dlg.fileName(), "/tmp/a.xlsx");

    SaveDialog::setTestAnswer([](const SaveDialog&) { return QString(); });  // cancelled
    EXPECT_FALSE(dlg.execute());
    // A cancelled dialog keeps the earlier file name.
    EXPECT_EQ(dlg.fileName(), "/tmp/a.xlsx");
    // Cleared so the static answer does not outlive this test.
    SaveDialog::setTestAnswer(nullptr);
}

}  // namespace
