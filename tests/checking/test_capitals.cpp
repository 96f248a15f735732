// Which capitals the typing boxes of every window make: the key rule (a-z give A-Z, so a
// typed i is the key letter I) only in the boxes of answer marks and keys; Turkish
// capitals (i gives İ) in the boxes of names, institutions, descriptions and groups.
#include "checkfixture.h"
#include "constants/dbsconstants.h"
#include "constants/fenconstants.h"
#include "constants/lysconstants.h"
#include "constants/ossconstants.h"
#include "constants/taniconstants.h"
#include "constants/ygsconstants.h"
#include "keys/keypane.h"
#include "keys/keystore.h"
#include "platform/ui/keybox.h"

#include <QApplication>
#include <QKeyEvent>

#include <iostream>
#include <memory>
#include <set>

using namespace kuta;
using app::ExamType;
using ui::Capitals;

namespace {

// Types a text into a box as key presses, one character each, the box emptied first.
void typeText(QLineEdit* box, const QString& text)
{
    box->clear();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

// What the box shows after the letter was typed into it, as a key press carries it.
QString typed(ui::KeyBox* box, QChar letter)
{
    const bool enabled = box->isEnabled();
    box->setEnabled(true); // the exam-number boxes take no typing; their rule is walked too
    typeText(box, QString(letter));
    const QString shown = box->text();
    box->clear();
    box->setEnabled(enabled);
    return shown;
}

QString ruleName(Capitals capitals)
{
    switch (capitals) {
    case Capitals::Key: return QStringLiteral("key");
    case Capitals::Turkish: return QStringLiteral("turkish");
    case Capitals::None: break;
    }
    return QStringLiteral("none");
}

// The rule a box shows, read from what typing a small i and a dotless ı gives; empty
// when the window puts a text of its own there (a computed total).
QString ruleShown(ui::KeyBox* box)
{
    const QString i = typed(box, u'i'), dotless = typed(box, QChar(0x0131));
    if (i == QStringLiteral("I") && dotless == QStringLiteral("I"))
        return ruleName(Capitals::Key);
    if (i == QString(QChar(0x0130)) && dotless == QStringLiteral("I"))
        return ruleName(Capitals::Turkish);
    if (i == QStringLiteral("i") && dotless == QString(QChar(0x0131)))
        return ruleName(Capitals::None);
    return {};
}

struct Window
{
    QString name;
    QWidget* widget;
    std::set<QString> keyBoxes;   // boxes of answer marks and keys
    std::set<QString> plainBoxes; // boxes without capitals
};

} // namespace

TEST(Capitals, EveryUpperCasingBoxOfEveryWindow)
{
    test::CheckingFixture f;
    app::AppState& state = f.state();
    std::vector<std::unique_ptr<QWidget>> owned;
    std::vector<Window> windows;
    auto add = [&](QWidget* w, const QString& name, std::set<QString> keys = {},
                   std::set<QString> plain = {}) {
        owned.emplace_back(w);
        windows.push_back({name, w, std::move(keys), std::move(plain)});
    };

    // The constants windows hold names, dates, counts and remarks: no key box. The
    // Fen/SBS grid of coefficients (Text1) takes no capitals at all.
    add(new constants::OssConstantsForm(state), "frmSABITLER");
    std::set<QString> fenGrid;
    auto* fen = new constants::FenConstantsForm(state);
    for (auto* box : fen->findChildren<ui::KeyBox*>())
        if (box->objectName().startsWith(QLatin1String("Text1(")))
            fenGrid.insert(box->objectName());
    EXPECT_FALSE(fenGrid.empty());
    add(fen, "frmSabitSBS", {}, fenGrid);
    add(new constants::YgsConstantsForm(state), "frmSABITY");
    for (ExamType t : {ExamType::Lys1, ExamType::Lys2, ExamType::Lys3, ExamType::Lys4})
        add(new constants::LysConstantsForm(state, t),
            QStringLiteral("frmSABITL%1").arg(int(t) - int(ExamType::Lys1) + 1));
    add(new constants::DbsConstantsForm(state), "frmSABITd");
    add(new constants::TaniConstantsForm(state), "TaniSabit");

    // The sheet checks: the answer boxes (whose texts become keys) and the booklet mark
    // take the key rule; the name, group, number and the other identity boxes Turkish,
    // and so does every box of the guidance members, which have neither key nor booklet.
    for (const checking::CheckMember& m : checking::checkMembers()) {
        std::set<QString> keys;
        if (m.bookletBox >= 0)
            keys.insert(ui::arrayName(m.boxArray, m.bookletBox));
        for (const checking::KeyBox& k : m.keyBoxes)
            keys.insert(ui::arrayName(m.boxArray, k.box));
        add(new checking::SheetCheckForm(f.host, m), m.formName, keys);
    }

    // The key panes of the main window and the key windows of LYS and TANI: keys only.
    for (const auto* specs : {&keys::keyPaneSpecs(), &keys::keyWindowSpecs()})
        for (const keys::KeyPaneSpec& spec : *specs) {
            auto* pane = new keys::KeyPane(f.host, spec);
            std::set<QString> all;
            for (auto* box : pane->findChildren<ui::KeyBox*>())
                all.insert(box->objectName());
            add(pane, spec.frame + " " + app::info(spec.type).itemCaption, all);
        }

    int walked = 0, rewritten = 0;
    for (const Window& w : windows) {
        const auto boxes = w.widget->findChildren<ui::KeyBox*>();
        EXPECT_FALSE(boxes.isEmpty()) << w.name.toStdString();
        for (ui::KeyBox* box : boxes) {
            const QString name = box->objectName();
            const std::string where = (w.name + " " + name).toStdString();
            const QString rule = ruleName(box->capitals());
            const QString expected = w.keyBoxes.count(name)     ? QStringLiteral("key")
                                     : w.plainBoxes.count(name) ? QStringLiteral("none")
                                                                : QStringLiteral("turkish");
            std::cout << where << ": " << rule.toStdString() << "\n";
            EXPECT_EQ(rule.toStdString(), expected.toStdString()) << where;
            // What typing shows agrees with the rule, unless the window rewrites the box.
            const QString shown = ruleShown(box);
            if (shown.isEmpty())
                ++rewritten;
            else
                EXPECT_EQ(shown.toStdString(), rule.toStdString()) << where;
            ++walked;
        }
        // Every box named as a key box is one of the window's boxes.
        for (const QString& name : w.keyBoxes)
            EXPECT_NE(w.widget->findChild<ui::KeyBox*>(name), nullptr)
                << w.name.toStdString() << " " << name.toStdString();
    }
    EXPECT_GT(walked, 300);
    EXPECT_LT(rewritten, 10); // the computed totals of the ÖSS and YGS windows
}

// Typing a name, an institution and a description: Turkish capitals, as they are printed.
TEST(Capitals, NamesAndInstitutionsTakeTurkishCapitals)
{
    test::CheckingFixture f;
    constants::OssConstantsForm oss(f.state());
    typeText(oss.txt(12), QStringLiteral("deneme lisesi")); // Kurum Adı
    EXPECT_EQ(oss.txt(12)->text(), QStringLiteral("DENEME LİSESİ"));
    typeText(oss.txt(81), QStringLiteral("ikinci deneme")); // Sınav Açıklaması
    EXPECT_EQ(oss.txt(81)->text(), QStringLiteral("İKİNCİ DENEME"));

    checking::SheetCheckForm ygs(f.host, *checking::checkMemberFor(ExamType::Ygs));
    QLineEdit* name = ygs.box(0);
    QLineEdit* answers = ygs.box(4);
    typeText(name, QStringLiteral("ışık irmak"));
    EXPECT_EQ(name->text(), QStringLiteral("IŞIK İRMAK"));
    typeText(answers, QStringLiteral("abcdei"));
    EXPECT_EQ(answers->text(), QStringLiteral("ABCDEI")); // I: the two-option key letter
}
