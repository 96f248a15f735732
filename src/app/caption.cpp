#include "app/caption.h"

#include "platform/text/vb.h"

namespace kuta::app {

QString examTypeWord(ExamType type)
{
    return info(type).captionWord;
}

dao::Recordset* captionConstants(ExamType type, SharedRecordsets& rs)
{
    // The Fen/SBS and DBS captions show no description from the constants row.
    if (!info(type).captionDescription)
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
