// The dialogs seam and the file dialogs.
#include "platform/ui/dialogs.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/translations.h"

#include "common/testutil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include "printers.h"

using namespace kuta::ui;

TEST(Dialogs, ScriptedAnswersInOrderAndLogsWhatWasShown)
{
    ScriptedDialogs script;
    script.answer(Answer::No).answerInput("12").answer(Answer::Cancel);

    EXPECT_EQ(msgBox(nullptr, "Silinsin mi?\rEmin misiniz?", Buttons::YesNo, Icon::Question), Answer::No);
    EXPECT_EQ(inputBox(nullptr, "Sınav no:", "Giriş", "5"), "12");
    EXPECT_EQ(msgBox(nullptr, "Devam?", Buttons::OkCancel, Icon::None, "Soru"), Answer::Cancel);

    ASSERT_EQ(script.count(), 3);
    const auto& log = script.log();
    EXPECT_EQ(log[0].kind, ScriptedDialogs::Kind::Message);
    // A CR breaks the line; a box with no title of its own has the program's title.
    EXPECT_EQ(log[0].text, "Silinsin mi?\nEmin misiniz?");
    EXPECT_EQ(log[0].title, Dialogs::programTitle());
    EXPECT_EQ(log[0].buttons, Buttons::YesNo);
    EXPECT_EQ(log[0].icon, Icon::Question);
    EXPECT_EQ(log[0].answer, "No");
    EXPECT_EQ(log[1].kind, ScriptedDialogs::Kind::Input);
    EXPECT_EQ(log[1].title, "Giriş");
    EXPECT_EQ(log[1].defaultText, "5");
    EXPECT_EQ(log[2].title, "Soru");
    EXPECT_EQ(script.unscripted(), 0);
    EXPECT_EQ(script.pending(), 0);
}

TEST(Dialogs, UnscriptedDialogsGetDefaultsAndAreCounted)
{
    ScriptedDialogs script;
    EXPECT_EQ(msgBox(nullptr, "Bilgi"), Answer::Ok);
    EXPECT_EQ(msgBox(nullptr, "Soru", Buttons::YesNo), Answer::Yes);
    EXPECT_EQ(inputBox(nullptr, "Ad"), "");
    // An answer of the wrong kind is not used for another kind of dialog.
    script.answerInput("x");
    EXPECT_EQ(msgBox(nullptr, "Tamam mı", Buttons::OkCancel), Answer::Ok);
    EXPECT_EQ(script.unscripted(), 4);
    EXPECT_EQ(script.pending(), 1);
}

TEST(Dialogs, ScriptsNestAndRestoreTheRealDialogs)
{
    Dialogs* real = &Dialogs::current();
    {
        ScriptedDialogs outer;
        {
            ScriptedDialogs inner;
            EXPECT_EQ(&Dialogs::current(), &inner);
            msgBox(nullptr, "iç");
            EXPECT_EQ(outer.count(), 0);
        }
        EXPECT_EQ(&Dialogs::current(), &outer);
    }
    EXPECT_EQ(&Dialogs::current(), real);
    EXPECT_NE(dynamic_cast<QtDialogs*>(real), nullptr);
}

TEST(Dialogs, RealMessageBoxShowsTextTitleAndButtons)
{
    // The real box, answered by a click: Turkish buttons, CR line breaks, the title.
    QString seenText, seenTitle;
    QStringList seenButtons;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                seenText = box->text();
                seenTitle = box->windowTitle();
                for (QAbstractButton* b : box->buttons())
                    seenButtons << b->text();
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QString::fromUtf8("Hayır"))
                        b->click();
            }
        }
    });
    const Answer answer = QtDialogs().message(nullptr, "Bir\rİki", Buttons::YesNo, Icon::Question, {});
    EXPECT_EQ(answer, Answer::No);
    EXPECT_EQ(seenText, "Bir\nİki");
    EXPECT_EQ(seenTitle, Dialogs::programTitle());
    seenButtons.sort();
    EXPECT_EQ(seenButtons, QStringList({"Evet", QString::fromUtf8("Hayır")}));
}

// Buttons named for what they do: the real box shows the names and answers as its
// buttons do, Esc as the refusal; a script logs the names and answers as for any box.
TEST(Dialogs, ButtonsNamedForWhatTheyDo)
{
    const QStringList names{"Pencerede Kal", "Yazmadan Kapat"};
    for (const char* clicked : {"Pencerede Kal", "Yazmadan Kapat", ""}) {
        SCOPED_TRACE(clicked);
        QStringList seenButtons;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    for (QAbstractButton* b : box->buttons())
                        seenButtons << b->text();
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == QString::fromUtf8(clicked))
                            b->click();
                    if (!*clicked)
                        QTest::keyClick(box, Qt::Key_Escape);
                }
            }
        });
        const Answer answer = msgBox(nullptr, "Kalınsın mı?", Buttons::OkCancel, names, Icon::Warning);
        EXPECT_EQ(answer, QString::fromUtf8(clicked) == names[0] ? Answer::Ok : Answer::Cancel);
        seenButtons.sort();
        EXPECT_EQ(seenButtons, names);
    }

    ScriptedDialogs script;
    script.answer(Answer::Cancel);
    EXPECT_EQ(msgBox(nullptr, "Kalınsın mı?", Buttons::OkCancel, names), Answer::Cancel);
    EXPECT_EQ(script.log().at(0).captions, names);
    EXPECT_EQ(script.log().at(0).answer, "Cancel");
    EXPECT_EQ(script.unscripted(), 0);
}

// A question whose safe answer is to do nothing: Tamam and İptal, İptal the default button,
// so Enter answers İptal as Esc and closing the box do; Tamam only by its click. Unscripted,
// a script answers İptal.
TEST(Dialogs, OkCancelWithCancelTheDefault)
{
    struct Case
    {
        const char* what;
        std::function<void(QMessageBox*)> answer;
        Answer expected;
    };
    const auto clickOk = [](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Tamam")
                b->click();
    };
    const Case cases[] = {
        {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, Answer::Cancel},
        {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, Answer::Cancel},
        {"closed", [](QMessageBox* box) { box->close(); }, Answer::Cancel},
        {"Tamam clicked", clickOk, Answer::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList seenButtons;
        QString defaultButton;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    for (QAbstractButton* b : box->buttons())
                        seenButtons << b->text();
                    if (box->defaultButton())
                        defaultButton = box->defaultButton()->text();
                    c.answer(box);
                }
        });
        EXPECT_EQ(QtDialogs().message(nullptr, "Okunsun mu?", Buttons::OkCancelDefaultCancel, Icon::None, {}),
                  c.expected);
        seenButtons.sort();
        EXPECT_EQ(seenButtons, QStringList({"Tamam", QString::fromUtf8("İptal")}));
        EXPECT_EQ(defaultButton, QString::fromUtf8("İptal"));
    }

    EXPECT_EQ(Dialogs::refusal(Buttons::OkCancelDefaultCancel), Answer::Cancel);
    ScriptedDialogs script;
    EXPECT_EQ(msgBox(nullptr, "Okunsun mu?", Buttons::OkCancelDefaultCancel), Answer::Cancel);
    script.answer(Answer::Ok);
    EXPECT_EQ(msgBox(nullptr, "Okunsun mu?", Buttons::OkCancelDefaultCancel), Answer::Ok);
    EXPECT_EQ(script.unscripted(), 1);
    EXPECT_EQ(script.log().at(0).answer, "Cancel");
    EXPECT_EQ(script.log().at(0).buttons, Buttons::OkCancelDefaultCancel);
}

TEST(Dialogs, RealOpenDialogGetsFolderFiltersAndMustExist)
{
    kuta::test::TempFolder folder;
    const QString last = folder.file("Sinav1.dat");
    const QString wanted = folder.file("Sinav2.dat");
    ASSERT_TRUE(kuta::test::writeBytes(last, "1"));
    ASSERT_TRUE(kuta::test::writeBytes(wanted, "2"));

    QString directory, title;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                directory = dialog->directory().absolutePath();
                title = dialog->windowTitle();
                filters = dialog->nameFilters();
                mode = dialog->fileMode();
                dialog->selectFile(wanted);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        }
    });
    FileDialog picker;
    picker.setFileName(last); // the path picked before: the dialog opens in its folder
    const QString picked =
        picker.showOpen(nullptr, QString::fromUtf8("Dosya Aç"), "", FileDialog::PathMustExist);
    EXPECT_EQ(picked, wanted);
    EXPECT_EQ(picker.fileName(), wanted);
    EXPECT_EQ(QDir(directory), QDir(folder.path()));
    EXPECT_EQ(title, QString::fromUtf8("Dosya Aç"));
    EXPECT_EQ(filters, FileDialog::openFilters());
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
}

TEST(FileDialog, FixedOpenFiltersSwapByKind)
{
    const QStringList dat = FileDialog::openFilters("dat");
    ASSERT_EQ(dat.size(), 3);
    EXPECT_EQ(dat[0], QString::fromUtf8("Veri Dosyaları (*.dat)"));
    EXPECT_EQ(dat[1], QString::fromUtf8("Metin Dosyaları (*.txt)"));
    EXPECT_EQ(dat[2], QString::fromUtf8("Tüm Dosyalar (*)"));
    const QStringList txt = FileDialog::openFilters("txt");
    EXPECT_EQ(txt[0], dat[1]);
    EXPECT_EQ(txt[1], dat[0]);
    EXPECT_EQ(txt[2], dat[2]);
}

TEST(FileDialog, CallersFilterTextParsed)
{
    EXPECT_EQ(FileDialog::parseFilter(QString("Metin") + QChar(0) + "*.txt" + QChar(0)),
              QStringList{"Metin (*.txt)"});
    EXPECT_EQ(FileDialog::parseFilter(QString::fromUtf8("Veri Dosyaları (*.dat)|*.dat|; (*.txt)|*.txt|")),
              QStringList({QString::fromUtf8("Veri Dosyaları (*.dat)"), "; (*.txt)"}));
    EXPECT_EQ(FileDialog::parseFilter("Hepsi|*.*"), QStringList{"Hepsi (*)"});
    EXPECT_TRUE(FileDialog::parseFilter("").isEmpty());
}

TEST(FileDialog, PickRememberedCancelKeepsItAndWindowsKeepTheirOwn)
{
    kuta::test::TempFolder folder;
    const QString picked = folder.file("Sinav1.dat");
    ASSERT_TRUE(kuta::test::writeBytes(picked, "x"));

    ScriptedDialogs script;
    FileDialog mainWindow, otherWindow;
    EXPECT_EQ(mainWindow.fileName(), "");

    script.answerFile(picked);
    EXPECT_EQ(mainWindow.showOpen(nullptr, QString::fromUtf8("Dosya Aç"), "", FileDialog::PathMustExist),
              picked);
    EXPECT_EQ(mainWindow.fileName(), picked);
    const auto& first = script.log().last().request;
    EXPECT_EQ(first.title, QString::fromUtf8("Dosya Aç"));
    EXPECT_TRUE(first.pathMustExist);
    EXPECT_EQ(first.filters, FileDialog::openFilters());

    // Cancel: empty result, remembered path kept; the dialog opened at that path.
    script.answerFile("");
    EXPECT_EQ(mainWindow.showOpen(nullptr, "", "", FileDialog::PathMustExist), "");
    EXPECT_EQ(mainWindow.fileName(), picked);
    EXPECT_EQ(script.log().last().request.initialDir, picked);

    // An explicit folder wins over the remembered path.
    script.answerFile("");
    mainWindow.showOpen(nullptr, "", folder.path(), 0);
    EXPECT_EQ(script.log().last().request.initialDir, folder.path());
    EXPECT_FALSE(script.log().last().request.pathMustExist);

    // The other window's object remembers nothing of it.
    script.answerFile("");
    otherWindow.showOpen(nullptr, "", "", 0);
    EXPECT_EQ(otherWindow.fileName(), "");
    EXPECT_EQ(script.log().last().request.initialDir, "");
}

// Objects that share the program's last path: one that has picked nothing yet opens
// where any of them picked last; once it has picked, it opens at its own pick.
TEST(FileDialog, AnObjectWithoutAPickOpensAtTheProgramsLastPath)
{
    kuta::test::TempFolder folder;
    const QString first = folder.file("Sinav1.dat"), second = folder.file("Sinav2.dat");
    ASSERT_TRUE(kuta::test::writeBytes(first, "x") && kuta::test::writeBytes(second, "x"));
    ScriptedDialogs script;
    QString programLast;
    FileDialog mainWindow(&programLast), checkWindow(&programLast);

    script.answerFile("");
    checkWindow.showOpen(nullptr, "", "", FileDialog::PathMustExist);
    EXPECT_EQ(script.log().last().request.initialDir, ""); // nothing picked anywhere yet

    script.answerFile(first);
    mainWindow.showOpen(nullptr, "", "", FileDialog::PathMustExist);
    EXPECT_EQ(programLast, first);
    script.answerFile(second);
    EXPECT_EQ(checkWindow.showOpen(nullptr, "", "", FileDialog::PathMustExist), second);
    EXPECT_EQ(script.log().last().request.initialDir, first);

    // Each opens at its own pick from then on; a cancel changes neither.
    script.answerFile("");
    mainWindow.showOpen(nullptr, "", "", FileDialog::PathMustExist);
    EXPECT_EQ(script.log().last().request.initialDir, first);
    script.answerFile("");
    checkWindow.showOpen(nullptr, "", "", FileDialog::PathMustExist);
    EXPECT_EQ(script.log().last().request.initialDir, second);
    EXPECT_EQ(programLast, second);
}

TEST(FileDialog, PathMustExistRefusesMissingFile)
{
    kuta::test::TempFolder folder;
    ScriptedDialogs script;
    FileDialog dialog;
    script.answerFile(folder.file("yok.dat"));
    EXPECT_EQ(dialog.showOpen(nullptr, "", "", FileDialog::PathMustExist), "");
    EXPECT_EQ(dialog.fileName(), "");
    // Without the flag (writing a new file) a missing path is fine.
    script.answerFile(folder.file("yeni.txt"));
    EXPECT_EQ(dialog.showOpen(nullptr, "", "", 0), folder.file("yeni.txt"));
}

TEST(FileDialog, SaveUsesCallersFilterAndExtension)
{
    ScriptedDialogs script;
    FileDialog dialog;
    script.answerFile("/tmp/liste.txt");
    EXPECT_EQ(dialog.showSave(nullptr, "Kaydet", "", QString("Metin|*.txt|"), "txt"), "/tmp/liste.txt");
    const auto& shown = script.log().last();
    EXPECT_EQ(shown.kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(shown.request.filters, QStringList{"Metin (*.txt)"});
    EXPECT_EQ(shown.request.defaultSuffix, "txt");
    EXPECT_EQ(dialog.fileName(), "/tmp/liste.txt");
}

// Qt's own texts of its dialogs and context menus are Turkish once the program's
// translations are installed.
TEST(Dialogs, QtsOwnTextsAreTurkish)
{
    ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance()));
    struct Case
    {
        const char* context;
        const char* english;
        const char* turkish;
    };
    const Case cases[] = {
        {"QFileDialog", "Look in:", "Arama konumu:"},
        {"QFileDialog", "File &name:", "Dosya a&dı:"},
        {"QLineEdit", "&Undo", "&Geri al"},
        {"QLineEdit", "&Paste", "Ya&pıştır"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QCoreApplication::translate(c.context, c.english), QString::fromUtf8(c.turkish))
            << c.english;
}

TEST(Dialogs, FolderChooserScriptedAndReal)
{
    kuta::test::TempFolder folder;
    ScriptedDialogs script;
    script.answerFolder(folder.path()).answerFolder(folder.file("yok")).answerFile(folder.path());
    FileRequest request;
    request.title = "Klasör";
    request.initialDir = folder.path();
    EXPECT_EQ(Dialogs::current().chooseFolder(request), folder.path());
    EXPECT_EQ(script.log().last().kind, ScriptedDialogs::Kind::Folder);
    EXPECT_EQ(script.log().last().title, "Klasör");
    // Only a folder that is there comes back; a file answer is not a folder answer.
    EXPECT_EQ(Dialogs::current().chooseFolder(request), "");
    EXPECT_EQ(Dialogs::current().chooseFolder(request), "");
    EXPECT_EQ(script.unscripted(), 1);

    // The real chooser lists folders only and gives the folder chosen.
    ASSERT_TRUE(QDir(folder.path()).mkdir("yedek"));
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool dirsOnly = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                mode = dialog->fileMode();
                dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
                dialog->selectFile(folder.file("yedek"));
                QMetaObject::invokeMethod(dialog, "accept");
            }
        }
    });
    EXPECT_EQ(QDir(QtDialogs().chooseFolder(request)), QDir(folder.file("yedek")));
    EXPECT_EQ(mode, QFileDialog::Directory);
    EXPECT_TRUE(dirsOnly);
}

// A cancelled chooser leaves the next dialog where the program's dialogs open: the
// folder chooser of the backup opens elsewhere and is cancelled, and the next open
// dialog with no folder of its own opens in the program folder, so that a bare file
// name picks the program folder's file.
TEST(FileDialog, ACancelledChooserLeavesTheNextDialogInTheProgramFolder)
{
    kuta::test::TempFolder program;
    kuta::test::TempFolder home;
    ASSERT_TRUE(kuta::test::writeBytes(program.file("oss1.dat"), "1"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(program.path()));

    QString chooserAt;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                chooserAt = dialog->directory().absolutePath();
                dialog->reject();
            }
    });
    FileRequest request;
    request.title = QString::fromUtf8("Yedek almak için lütfen klasör seçiniz");
    request.initialDir = home.path();
    EXPECT_EQ(QtDialogs().chooseFolder(request), "");
    EXPECT_EQ(QDir(chooserAt), QDir(home.path()));

    QString openAt;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                openAt = dialog->directory().absolutePath();
                // The name typed as a user types it; elsewhere the dialog would refuse it.
                if (QDir(openAt) != QDir(program.path())) {
                    dialog->reject();
                    return;
                }
                dialog->selectFile("oss1.dat");
                QMetaObject::invokeMethod(dialog, "accept");
            }
    });
    FileDialog picker; // nothing picked through it yet
    const QString picked =
        picker.showOpen(nullptr, QString::fromUtf8("Dosya Aç"), "", FileDialog::PathMustExist);
    QDir::setCurrent(before);
    EXPECT_EQ(QDir(openAt), QDir(program.path()));
    EXPECT_EQ(QFileInfo(picked), QFileInfo(program.file("oss1.dat")));
}
