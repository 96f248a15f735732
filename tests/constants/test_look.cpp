// The look of the constants windows: captions that fit their boxes, apart from each
// other, and frames whose titles keep clear of what they hold.
#include "common/windowutil.h"
#include "constants/dbsconstants.h"
#include "constants/fenconstants.h"
#include "constants/lysconstants.h"
#include "constants/ossconstants.h"
#include "constants/taniconstants.h"
#include "constants/ygsconstants.h"
#include "constantsfixture.h"

#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <functional>
#include <memory>

namespace kuta::constants {
namespace {

using app::ExamType;

struct ConstantsWindowLook : test::ConstantsFixture, ::testing::Test
{
    // Every constants window, each over a new exam of its type.
    std::vector<std::unique_ptr<ConstantsForm>> windows()
    {
        std::vector<std::unique_ptr<ConstantsForm>> out;
        for (ExamType type : {ExamType::Oss, ExamType::Fen, ExamType::Ygs, ExamType::Lys1, ExamType::Lys2,
                              ExamType::Lys3, ExamType::Lys4, ExamType::Dbs, ExamType::Tani})
            state.exam(type).examNo = "12";
        out.push_back(std::make_unique<OssConstantsForm>(state));
        out.push_back(std::make_unique<FenConstantsForm>(state));
        out.push_back(std::make_unique<YgsConstantsForm>(state));
        for (ExamType type : {ExamType::Lys1, ExamType::Lys2, ExamType::Lys3, ExamType::Lys4})
            out.push_back(std::make_unique<LysConstantsForm>(state, type));
        out.push_back(std::make_unique<DbsConstantsForm>(state));
        out.push_back(std::make_unique<TaniConstantsForm>(state));
        for (auto& w : out) {
            w->reload();
            w->show();
        }
        return out;
    }
};

// The room a label's text takes in the label's font, wrapped where the label wraps.
QSize textSize(const QLabel* label)
{
    const QFontMetrics metrics(label->font());
    if (!label->wordWrap())
        return {metrics.horizontalAdvance(label->text()), metrics.height()};
    return metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text()).size();
}

// Each caption's text fits its box, and no two captions' texts share room: headings such
// as "MF Katsayı" and "TM Katsayı" side by side never run together.
TEST_F(ConstantsWindowLook, EveryCaptionFitsItsBoxApartFromTheOthers)
{
    for (const auto& window : windows()) {
        SCOPED_TRACE(window->objectName().toStdString());
        QList<QLabel*> captions;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisibleTo(window.get()) && !label->text().isEmpty())
                captions.append(label);
        for (QLabel* label : captions) {
            const QSize need = textSize(label);
            EXPECT_LE(need.width(), label->width()) << label->text().toStdString();
            EXPECT_LE(need.height(), label->height()) << label->text().toStdString();
        }
        // Where each text stands in its box, by the box's alignment.
        auto inked = [](const QLabel* label) {
            return QStyle::alignedRect(label->layoutDirection(), label->alignment(), textSize(label),
                                       label->geometry());
        };
        for (int i = 0; i < captions.size(); ++i)
            for (int j = i + 1; j < captions.size(); ++j)
                if (captions[i]->parentWidget() == captions[j]->parentWidget()) {
                    EXPECT_FALSE(inked(captions[i]).intersects(inked(captions[j])))
                        << captions[i]->text().toStdString() << " / " << captions[j]->text().toStdString();
                }
        test::expectLaidOut(window.get(), window->objectName());
    }
}

// What a titled frame holds stands below its title and its border, inside the frame: the
// first question count of "1. Bölüm" and "2. Bölüm" sits on neither.
TEST_F(ConstantsWindowLook, TitledFramesHoldTheirControlsClearOfTitleAndBorder)
{
    for (const auto& window : windows()) {
        SCOPED_TRACE(window->objectName().toStdString());
        for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
            if (!frame->isVisibleTo(window.get()) || frame->title().isEmpty())
                continue;
            QStyleOptionGroupBox option;
            option.initFrom(frame);
            option.text = frame->title();
            option.lineWidth = 1;
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            const QRect label =
                frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
            const QRect inside = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                                QStyle::SC_GroupBoxContents, frame);
            for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!child->isVisibleTo(window.get()))
                    continue;
                const std::string what = (frame->title() + " / " + child->objectName()).toStdString();
                EXPECT_FALSE(child->geometry().intersects(label)) << what;
                EXPECT_GE(child->y(), inside.top() + 2) << what; // clear of the border line
                EXPECT_TRUE(frame->rect().contains(child->geometry())) << what;
            }
        }
    }
}

} // namespace
} // namespace kuta::constants
