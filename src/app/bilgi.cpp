/*
 * Provides the explanation text and builds the window that shows it: a modal dialog of fixed size
 * with a read-only text box and one button that closes it. The ui helpers place and size the
 * window and its controls from twips figures, and they give each control its object name. To
 * change the explanation, edit the single literal in bilgiText, which has no values put into it.
 */
#include "app/bilgi.h"

#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace kuta::app {

QString bilgiText()
{
    return QStringLiteral(
        "Sayın Kullanıcı,\r\n"
        "\r\n"
        "Yeni değerlendirme sistemi ile ilgili kısa bilgiler aşağıdadır:\r\n"
        "\r\n"
        "1. Aşama YGS sınavı\r\n"
        "\r\n"
        "Yükseköğretime geçişin ilk aşaması olan YGS sınavında her öğrenci için altı puan "
        "hesaplanır: YGS1, YGS2, YGS3, YGS4, YGS5 ve YGS6. Eski sistemdeki SAY1 puanının yerini "
        "YGS1 ve YGS2, SÖZ1 puanının yerini YGS3 ve YGS4, EA1 puanının yerini ise YGS5 ve YGS6 "
        "puanları almıştır.\r\n"
        "YGS sınavının üç sonucu vardır: YGS puanları ile tek başına iki yıllık programlara ve "
        "bazı dört yıllık programlara yerleşilebilir; barajı geçen öğrenci ikinci aşama olan LYS "
        "sınavlarına girme hakkı kazanır; YGS netleri ise LYS aşamasında hesaplanan puanlara da "
        "katılır.\r\n"
        "Programda YGS sınavının cevap anahtarlarını ve sabitlerini girip sınavı değerlendirdiğinizde "
        "her öğrencinin Türkçe, Sosyal Bilimler, Temel Matematik ve Fen Bilimleri netleri ile altı YGS "
        "puanı hesaplanır; sınıf ve okul sıraları listelerde ve karnelerde gösterilir.\r\n"
        "\r\n"
        "2. Aşama LYS sınavları\r\n"
        "\r\n"
        "İkinci aşamada dört LYS sınavı vardır (LYS1, LYS2, LYS3 ve LYS4). Bir öğrenci en az iki "
        "LYS sınavına girmelidir. Eski sistemdeki SAY2 puanının yerini MF-1, MF-2, MF-3 ve MF-4; "
        "SÖZ2 puanının yerini TS-1 ve TS-2; EA2 puanının yerini ise TM-1, TM-2 ve TM-3 puanları "
        "almıştır.\r\n"
        "MF puanları için öğrencinin YGS, LYS1 ve LYS2 netleri; TS puanları için YGS, LYS3 ve LYS4 "
        "netleri; TM puanları için de YGS, LYS1 ve LYS3 netleri birlikte kullanılır. Bu nedenle "
        "program bir öğrencinin bu sınavlardaki netlerini öğrenci numarası ile eşleştirir.\r\n"
        "LYS sınavlarını değerlendirmeden önce, öğrencilerin girdiği YGS sınavının değerlendirilmiş "
        "olması gerekir. Bir öğrencinin eşleşen YGS kaydı bulunamazsa o öğrencinin "
        "yalnızca LYS netleri listelenir, MF, TS veya TM puanı boş kalır.\r\n"
        "\r\n"
        "Öğrenci numaraları üç cevap kağıdında da (YGS ve ilgili iki LYS sınavı) aynı şekilde "
        "kodlanmış olmalıdır. Numarası farklı kodlanmış kağıtları değerlendirmeden önce Kontrol "
        "bölümünde düzeltiniz; aksi halde öğrencinin netleri birleştirilemez ve MF, TS ya da TM "
        "puanı hesaplanamaz.\r\n"
        "\r\n"
        "Bir LYS sınavı, eşi olan diğer LYS sınavından önce değerlendirilmişse, eşi de "
        "değerlendirildikten sonra bu sınavı yeniden değerlendiriniz. Ancak böylece kendi "
        "listelerinde son MF, TS veya TM puanları görünür.\r\n"
        "\r\n"
        "Tekrar edelim: ÖĞRENCİ NUMARALARI MUHAKKAK DOĞRU OLMALIDIR!\r\n"
        "\r\n"
        "Çalışmalarınızda başarılar dileriz.\r\n"
        "\r\n"
        "KUTA Sınav Değerlendirme Programı - 2006\r\n");
}

Bilgi::Bilgi(QWidget* owner) : QDialog(owner)
{
    // The window and its controls get object names (Bilgi, Text1, Command1), so code can find them
    // with findChild by name.
    setObjectName(QStringLiteral("Bilgi"));
    setWindowTitle(QStringLiteral("Sınav açıklaması"));
    // setModal makes the dialog block input to its owner window even when it is opened with show()
    // rather than exec().
    setModal(true);
    ui::setBackColour(this, ui::vbColour(0x00808000));
    // Fixed size: the user cannot resize the window, so the fixed twips positions of the controls
    // below keep fitting it.
    setFixedSize(ui::twipsSize(12330, 7545));

    text1_ = ui::named(new QPlainTextEdit(this), QStringLiteral("Text1"));
    text1_->setPlainText(bilgiText());
    // Read-only leaves the text selectable but not editable.
    text1_->setReadOnly(true);
    // The vertical scroll bar is shown even when the whole text fits.
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setFont(ui::layoutFont(QStringLiteral("Arial"), 12, true));
    ui::placeTwips(text1_, 120, 120, 12015, 6735);

    command1_ = ui::named(new QPushButton(QStringLiteral("Tamam"), this), QStringLiteral("Command1"));
    // As the default button, it is clicked when Enter is pressed in the dialog.
    command1_->setDefault(true);
    ui::placeTwips(command1_, 5040, 7080, 2175, 375);
    // Clicking the button accepts the dialog, which closes it.
    connect(command1_, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace kuta::app
