// The column rulers over the key boxes of the key panes and key windows and over the
// answer boxes of the sheet checks: character 17 of a box stands under digit 17 of its
// ruler, measured in pixels on the drawn window.
#include "checkfixture.h"
#include "keys/keypane.h"
#include "keys/keystore.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <memory>
#include <optional>

using namespace kuta;

namespace {

const int Column = 17; // the character measured, counted from 1

// The x range, in the window's pixels, of what drawing `shown` adds to `widget` against
// drawing `bare`: the ink of the one character in which the two texts differ.
template <typename W>
std::optional<std::pair<double, double>> inkOf(W* widget, QWidget* window, const QString& shown,
                                               const QString& bare)
{
    const QString before = widget->text();
    widget->setText(bare);
    const QImage without = widget->grab().toImage();
    widget->setText(shown);
    const QImage with = widget->grab().toImage();
    widget->setText(before);
    const double ratio = with.devicePixelRatio();
    int left = -1, right = -1;
    for (int x = 0; x < with.width(); ++x)
        for (int y = 0; y < with.height(); ++y) {
            const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()) >
                60) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    if (left < 0)
        return std::nullopt;
    const double origin = widget->mapTo(window, QPoint(0, 0)).x();
    return std::pair{origin + left / ratio, origin + (right + 1) / ratio};
}

// A box and the units row of the ruler it stands under.
struct Ruled
{
    QString window, box;
    QLineEdit* edit;
    QLabel* units;
};

// Checks that character 17 of a whole key in the box is drawn under digit 17 of the ruler,
// their centres less than one character cell apart. The key fills the box and mixes narrow
// and wide letters, so that a box of proportional font, or one too narrow for its key
// (which then shows the key scrolled), drifts from the ruler.
void expectUnderRuler(const Ruled& r, QWidget* window)
{
    SCOPED_TRACE((r.window + " " + r.box).toStdString());
    ASSERT_NE(r.edit, nullptr);
    ASSERT_NE(r.units, nullptr);
    ASSERT_GE(r.units->text().size(), Column);
    ASSERT_GE(r.edit->maxLength(), Column);
    QString key;
    while (key.size() < r.edit->maxLength())
        key += QStringLiteral("IIIIIIIIMMMMMMMMO");
    key.truncate(r.edit->maxLength());
    QString bareKey = key;
    bareKey[Column - 1] = u' ';
    const QString rulerText = r.units->text();
    QString bareRuler = rulerText;
    bareRuler[Column - 1] = u' ';
    const auto digit = inkOf(r.units, window, rulerText, bareRuler);
    const auto letter = inkOf(r.edit, window, key, bareKey);
    ASSERT_TRUE(digit && letter);
    EXPECT_EQ(r.units->text().at(Column - 1), u'7');
    const double cell = QFontMetricsF(r.units->font()).horizontalAdvance(u'0');
    const double digitCentre = (digit->first + digit->second) / 2,
                 letterCentre = (letter->first + letter->second) / 2;
    EXPECT_LT(std::abs(letterCentre - digitCentre), cell)
        << "digit 17 at " << digitCentre << ", character 17 at " << letterCentre << ", cell " << cell;
    // The box draws its characters in the ruler's fixed-pitch font: its narrow and wide
    // letters take one cell each in the face drawn, whatever the platform.
    EXPECT_TRUE(ui::drawsFixedPitch(r.edit->font())) << QFontInfo(r.edit->font()).family().toStdString();
    const QFontMetricsF drawn(r.edit->font());
    for (const QChar c : QStringLiteral("IiMW.0"))
        EXPECT_DOUBLE_EQ(drawn.horizontalAdvance(c), cell) << QString(c).toStdString();
}

} // namespace

TEST(Rulers, KeyPanesAndKeyWindowsKeepEveryBoxUnderItsRuler)
{
    test::CheckingFixture f;
    const QFont before = QApplication::font();
    ui::applyDefaultFont(*qApp);
    int checked = 0;
    for (const auto* specs : {&keys::keyPaneSpecs(), &keys::keyWindowSpecs()})
        for (const keys::KeyPaneSpec& spec : *specs) {
            auto pane = std::make_unique<keys::KeyPane>(f.host, spec, nullptr);
            pane->show();
            QCoreApplication::processEvents();
            const QString name = spec.windowCaption.isEmpty() ? spec.frame : spec.windowCaption;
            int rulers = 0;
            QLabel* units = nullptr;
            for (const keys::KeyBoxSpec& b : spec.boxes) {
                if (!b.ruler.isEmpty()) {
                    units = pane->findChild<QLabel*>(ui::arrayName("Ruler", 2 * rulers + 1));
                    ++rulers;
                }
                if (!units)
                    continue;
                const QString box = ui::arrayName("txtFields", b.index);
                expectUnderRuler({name, box, pane->findChild<QLineEdit*>(box), units}, pane.get());
                ++checked;
            }
            EXPECT_GT(rulers, 0) << name.toStdString();
        }
    EXPECT_GE(checked, 19 + 16);
    QApplication::setFont(before);
}

TEST(Rulers, SheetChecksKeepEveryAnswerBoxUnderItsRuler)
{
    test::CheckingFixture f;
    const QFont before = QApplication::font();
    ui::applyDefaultFont(*qApp);
    int checked = 0;
    for (const checking::CheckMember& m : checking::checkMembers()) {
        auto form = std::make_unique<checking::SheetCheckForm>(f.host, m);
        form->show();
        QCoreApplication::processEvents();
        ASSERT_FALSE(m.rulers.empty()) << m.formName.toStdString();
        // Each answer box stands under the last ruler above it, top to bottom.
        QLabel* units = nullptr;
        for (const checking::RecordBox& b : m.boxes) {
            for (const checking::Ruler& r : m.rulers)
                if (r.box == b.index)
                    units = form->findChild<QLabel*>(r.unitsName);
            const bool answers = std::any_of(m.keyBoxes.begin(), m.keyBoxes.end(),
                                             [&](const checking::KeyBox& k) { return k.box == b.index; });
            if (!units || !answers)
                continue;
            expectUnderRuler({m.formName, ui::arrayName(m.boxArray, b.index), form->box(b.index), units},
                             form.get());
            ++checked;
        }
    }
    EXPECT_GE(checked, 35);
    QApplication::setFont(before);
}
