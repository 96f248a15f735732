/*
 * Maps a stored field name to the caption of the box that shows it. It finds the constants window
 * whose config name equals the exam type's constants opener, then searches that config.
 */
#include "constants/fieldcaptions.h"

#include "constants/dbsconstants.h"
#include "constants/fenconstants.h"
#include "constants/lysconstants.h"
#include "constants/ossconstants.h"
#include "constants/taniconstants.h"
#include "constants/ygsconstants.h"

#include <optional>

namespace kuta::constants {

namespace {

// The configuration of the window that the type's constants opener shows.
std::optional<FormConfig> windowOf(app::ExamType type)
{
    const QString opener = app::info(type).constantsOpener;
    // Every call builds all the configs, one LYS config for each member, and keeps the first whose
    // name matches. An empty opener matches none, and the field name itself is returned.
    std::vector<FormConfig> configs = {ossConstantsConfig(), fenConstantsConfig(), ygsConstantsConfig(),
                                       dbsConstantsConfig(), taniConstantsConfig()};
    for (const LysMember& m : lysMembers())
        configs.push_back(lysConstantsConfig(m));
    for (FormConfig& c : configs)
        if (!opener.isEmpty() && c.name == opener)
            return std::move(c);
    return std::nullopt;
}

} // namespace

QString fieldCaption(app::ExamType type, const QString& field)
{
    const std::optional<FormConfig> window = windowOf(type);
    if (!window)
        return field;
    // Boxes come before check boxes, and check boxes before otherFields. A matching box with an
    // empty caption is passed over, so a later list can still name the field.
    for (const BoxRow& b : window->boxes)
        if (!b.field.isEmpty() && b.field.compare(field, Qt::CaseInsensitive) == 0 && !b.caption.isEmpty())
            return b.caption;
    for (const CheckRow& c : window->checks)
        if (!c.field.isEmpty() && c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c.caption;
    for (const auto& [name, caption] : window->otherFields)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return caption;
    return field;
}

} // namespace kuta::constants
