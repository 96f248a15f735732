// Guidance questionnaire reports: their preview member rows. Each shows one session's
// result table of rehber.mdb (the questionnaire's prefix and the session number, the
// context's exam number) in the order of its index Adi, one respondent to a page.

#include "reports/memberareas.h"

namespace kuta::reports {

namespace {

PreviewMember guidanceMember(const char* name, const char* templateName, const char* prefix,
                             const QString& title, const char* logoSection)
{
    PreviewMember m;
    m.name = QString::fromLatin1(name);
    m.caption = QStringLiteral("Liste");
    m.templateName = QString::fromLatin1(templateName);
    m.tables = {{QString::fromLatin1(prefix) + "{no}", PreviewDb::Guidance, QStringLiteral("Adi")}};
    if (!title.isEmpty())
        m.texts = {{QStringLiteral("Text19"), [title](const PreviewContext&) { return title; }}};
    m.logoSection = QString::fromLatin1(logoSection);
    return m;
}

} // namespace

void addGuidanceMembers(QList<PreviewMember>& out)
{
    out.append(guidanceMember("PreABKO", "ABKO", "abko", {}, "Section7"));
    out.append(guidanceMember("PreSKO", "SKO", "sko", QStringLiteral("Sınav Kaygısı Ölçeği"), "Section2"));
    out.append(guidanceMember("PreKDE", "KDE", "kde", {}, "")); // the KDE report has no picture
    out.append(guidanceMember("PreListeDReh", "ListeDReh", "reh",
                              QStringLiteral("Çalışma Davranışını Değerlendirme Ölçeği"), "Section2"));
}

} // namespace kuta::reports
