/*
 * Builds the modal LYS change notice and decides at start-up whether to show it. The notice holds
 * two labels, a check box and a button, all placed in twips in a fixed-size window. The check box
 * writes lys.ini on every click through writeLysIni, while the button only accepts the dialog.
 * readLysIniAndNotify asks lysNoticeDue first, so the dialog is built only when the first line of
 * lys.ini is "0".
 */
#include "app/lyssor.h"

#include "app/settings.h"
#include "platform/ui/geometry.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace kuta::app {

LysNotice::LysNotice(const QString& folder, QWidget* owner) : QDialog(owner), folder_(folder)
{
    setObjectName(QStringLiteral("frmLYSSor"));
    setWindowTitle(QStringLiteral("LYS değişikliği"));
    setModal(true);
    setFixedSize(ui::twipsSize(10095, 1710));

    label1_ = new QLabel(
        QStringLiteral("LYS4 soru sayıları değişmiştir. FMT dosyanızı güncelleştirdiniz mi?"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label1_->setFont(ui::layoutFont(QStringLiteral("Arial"), 12));
    ui::placeTwips(label1_, 1440, 240, 7215, 375);

    label2_ = new QLabel(QStringLiteral("Güncelleştirme bilgisi için lütfen satıcınızla görüşün."), this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ui::placeTwips(label2_, 1440, 720, 7215, 255);

    check1_ = new QCheckBox(QStringLiteral("Bu mesajı bir daha gösterme"), this);
    check1_->setObjectName(QStringLiteral("Check1"));
    ui::placeTwips(check1_, 120, 1200, 2775, 195);
    // Every click rewrites lys.ini at once, the button does not. A file that can't
    // be written only means the notice comes back at the next start.
    connect(check1_, &QCheckBox::clicked, this, &LysNotice::Check1_Click);

    command1_ = new QPushButton(QStringLiteral("&Tamam"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setDefault(true);
    ui::placeTwips(command1_, 7440, 1080, 1215, 375);
    connect(command1_, &QPushButton::clicked, this, &QDialog::accept);

    ui::centreWindow(this); // centred on the screen
}

void LysNotice::Check1_Click()
{
    // A checked box writes "1", so lysNoticeDue returns false at the next start; unchecking the
    // box writes "0" back.
    writeLysIni(folder_, check1_->isChecked());
}

bool readLysIniAndNotify(const QString& folder, QString& buffer, QWidget* owner,
                         const std::function<void(LysNotice&)>& show)
{
    // If lys.ini can't be read, lysNoticeDue first writes it with "0". It leaves the file's first
    // line in `buffer`.
    if (!lysNoticeDue(folder, buffer))
        return false;
    // The notice lives on this stack frame and is destroyed on return, so `show` must be finished
    // with it before it returns. The result is true whether or not the box was ticked.
    LysNotice notice(folder, owner);
    if (show)
        show(notice);
    else
        notice.exec();
    return true;
}

} // namespace kuta::app
