// LYS lists: the preview member rows of the six general lists of the LYS tests. Each shows
// the current exam of its test in the chosen order, with the institution, the sort
// caption and the exam title in its heading and the logo as the settings say.

#include "reports/memberareas.h"

namespace kuta::reports {

void addLysMembers(QList<PreviewMember>& out)
{
    struct Row
    {
        const char* name;
        const char* templateName;
        int lysNo;
    };
    const Row rows[] = {
        {"PreListeL1DYN", "ListeL1DYN", 1},     {"PreListeL1DYNTM", "ListeL1DYNTM", 1},
        {"PreListeL2DYN", "ListeL2DYN", 2},     {"PreListeL3DYN", "ListeL3DYN", 3},
        {"PreListeL3DYNTS", "ListeL3DYNTS", 3}, {"PreListeL4DYN", "ListeL4DYN", 4},
    };
    for (const Row& r : rows) {
        PreviewMember m;
        m.name = r.name;
        m.caption = "Liste";
        m.templateName = r.templateName;
        m.tables = {{QStringLiteral("lys%1{no}").arg(r.lysNo), PreviewDb::Main, "{sort}"}};
        m.texts = {institutionText("Text19"), sortCaptionText("Text32"),
                   examTitleText("Text31", QStringLiteral(" numaralı LYS%1 Sınavı").arg(r.lysNo))};
        m.logoSection = "Section2";
        out.append(m);
    }
}

} // namespace kuta::reports
