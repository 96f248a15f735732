#include "app/caption.h"

#include "platform/text/vb.h"

namespace kuta::app {

QString examTypeWord(ExamType type)
{
    switch (type) {
    case ExamType::Oss: return QStringLiteral("ÖSS ");
    case ExamType::Ygs: return QStringLiteral("YGS ");
    case ExamType::Lys1: return QStringLiteral("LYS1 ");
    case ExamType::Lys2: return QStringLiteral("LYS2 ");
    case ExamType::Lys3: return QStringLiteral("LYS3 ");
    case ExamType::Lys4: return QStringLiteral("LYS4 ");
    case ExamType::Fen:
    case ExamType::Sbs: return QStringLiteral("SBS ");
    case ExamType::Dbs: return QStringLiteral("DBS ");
    case ExamType::Tani: return QStringLiteral("TANI ");
    case ExamType::None: break;
    }
    return {};
}

dao::Recordset* captionConstants(ExamType type, SharedRecordsets& rs)
{
    // The Fen/SBS and DBS captions show no description from the constants row.
    if (type == ExamType::Fen || type == ExamType::Sbs || type == ExamType::Dbs)
        return nullptr;
    return constantsRecordset(rs, type);
}

QString examCaption(const QString& typeWord, const QString& examNo, dao::Recordset* constants)
{
    QString description;
    // The row is sought by the number as held; the caption shows it trimmed.
    if (constants && constants->isOpen() && constants->setIndex(QStringLiteral("S_NO"))) {
        if (constants->recordCount() > 0) {
            constants->moveFirst();
            if (constants->seek(QStringLiteral("="), examNo) && !constants->noMatch()) {
                const QVariant value = constants->value(QStringLiteral("Aciklama"));
                if (!value.isNull())
                    description = value.toString();
            }
        }
    }
    const QString number = text::Trim(examNo);
    if (number.isEmpty())
        return typeWord + QStringLiteral(" Sınav no girilmedi");
    return typeWord + QStringLiteral(" Sınav no: ") + number + QStringLiteral(" : ") + description;
}

QString ExamCaption(AppState& state)
{
    const ExamType type = state.checkedExamType;
    return examCaption(examTypeWord(type), state.exam(type).examNo, captionConstants(type, state.rs));
}

} // namespace kuta::app
