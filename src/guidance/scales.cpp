/*
 * Builds the fixed scale tables of ABKÖ and KDE and scores one respondent's answer string for
 * ABKÖ, KDE, SKÖ and ÇDDÖ. Each inventory is built on first use, and then each answer position is
 * indexed to the scales it counts for, so that scoring walks the answer string only once. The
 * position of a scale in its vector is its index everywhere: it is the NormLookup column, the slot
 * in NormScores::values and the tie order for the strongest scale. A NormLookup must be filled
 * with addRow before scoreNorms reads it. SKÖ and ÇDDÖ return CountScores, whose seven slots are
 * the sub-scales A to G.
 */
#include "guidance/scales.h"

#include "platform/text/turkish.h"

#include <algorithm>

namespace kuta::guidance {

namespace {

// The scales in their fixed order: kind, label, result field, norm column, range, questions.
// clang-format off
NormInventory makeAbko()
{
    using K = ScaleKind;
    // The order of this list fixes each scale's index (Sözel 0 … Sosyal Yardım 15). A question may
    // belong to more than one scale: 167 counts for Sözel and Edebiyat, and 151 counts for İkna
    // and Sosyal Yardım.
    std::vector<NormScale> scales = {
        {K::Aptitude, "Sözel", "YSoz", "Sozel", 16, 44, {1, 2, 5, 8, 11, 12, 19, 22, 24, 30, 31, 167}},
        {K::Aptitude, "Sayısal", "Ysay", "Sayisal", 11, 40, {3, 9, 13, 20, 21, 23, 26, 29, 32, 47}},
        {K::Aptitude, "Şekil-Uzay", "YSek", "Sekil", 13, 40, {4, 6, 7, 10, 14, 15, 16, 17, 18, 25, 28, 33}},
        {K::Aptitude, "El Göz Koordinasyonu", "YGoz", "Goz", 15, 40, {27, 34, 35, 36, 39, 40, 52, 60, 66, 67}},
        {K::Interest, "Fen", "IFen", "Fen", 13, 40, {38, 41, 45, 46, 49, 50, 55, 58, 59, 63}},
        {K::Interest, "Sosyal", "ISos", "Sosyal", 13, 44, {42, 43, 44, 53, 54, 56, 57, 61, 62, 64, 65, 68}},
        {K::Interest, "İkna", "IIkn", "Ikna", 12, 44, {87, 88, 92, 96, 108, 109, 119, 128, 150, 151, 168}},
        {K::Interest, "Yabancı Dil", "IYab", "Yab", 13, 40, {48, 51, 73, 74, 77, 89, 106, 124, 157, 170}},
        {K::Interest, "Ticaret", "ITic", "Ticaret", 10, 39, {90, 97, 101, 110, 111, 120, 122, 123, 126, 129, 130}},
        {K::Interest, "Ziraat", "IZir", "Ziraat", 11, 40, {69, 72, 75, 76, 78, 80, 82, 83, 85, 169}},
        {K::Interest, "Mekanik", "IMek", "Mekanik", 11, 44, {70, 71, 79, 81, 84, 86, 91, 95, 107, 118, 127}},
        {K::Interest, "İş Ayrıntıları", "IISa", "Isayrinti", 12, 40, {93, 94, 98, 99, 102, 104, 105, 112, 121, 125}},
        {K::Interest, "Edebiyat", "IEde", "Edebiyat", 10, 44, {100, 103, 113, 114, 116, 131, 142, 143, 165, 166, 167}},
        {K::Interest, "Sanat", "ISan", "Sanat", 10, 40, {115, 117, 132, 135, 136, 147, 149, 160, 162, 163}},
        {K::Interest, "Müzik", "IMuz", "Muzik", 10, 40, {133, 134, 144, 145, 152, 153, 156, 159, 161, 164}},
        {K::Interest, "Sosyal Yardım", "ISoy", "Sosyar", 10, 44, {137, 138, 139, 140, 141, 146, 148, 151, 154, 155, 158}},
    };
    // ABKÖ has no Value scale, so it has two labels, and the result's strongest list ends up with
    // two entries. The positions are left empty here and filled in by withPositions.
    return NormInventory{QStringLiteral("Norm"), 170, {QStringLiteral("Yetenek"), QStringLiteral("Ilgi")},
                         std::move(scales), {}};
}

// Every KDE scale reaches 40 at most: ten questions of at most 4.
NormInventory makeKde()
{
    using K = ScaleKind;
    // The indices run from Sözel 0 to Ün Sahibi Olma 22, across all three kinds. The questions go
    // up to 230, matching the answer count below.
    std::vector<NormScale> scales = {
        {K::Aptitude, "Sözel", "YSoz", "Sozel", 14, 40, {2, 3, 7, 11, 17, 21, 24, 26, 28, 30}},
        {K::Aptitude, "Sayısal", "Ysay", "Sayisal", 11, 40, {4, 6, 8, 12, 13, 14, 16, 18, 20, 23}},
        {K::Aptitude, "Şekil-Uzay", "YSek", "Sekil", 11, 40, {1, 5, 9, 10, 15, 19, 22, 25, 27, 29}},
        {K::Interest, "Temel Bilim", "ITem", "Temel", 10, 40, {40, 52, 58, 74, 84, 94, 106, 113, 117, 129}},
        {K::Interest, "Sosyal Bilim", "ISos", "SosBil", 11, 40, {35, 50, 56, 65, 82, 92, 97, 118, 137, 141}},
        {K::Interest, "Canlı Varlık", "ICan", "Can", 10, 40, {39, 51, 59, 73, 80, 95, 105, 114, 124, 130}},
        {K::Interest, "Mekanik", "IMek", "Mekanik", 10, 40, {38, 49, 57, 64, 83, 93, 96, 107, 108, 138}},
        {K::Interest, "İkna", "IIkn", "Ikna", 13, 40, {33, 45, 68, 76, 87, 100, 115, 123, 128, 134}},
        {K::Interest, "Ticaret", "ITic", "Ticaret", 10, 40, {34, 42, 53, 69, 75, 90, 101, 110, 122, 127}},
        {K::Interest, "İş Ayrıntıları", "IIsa", "Isayri", 12, 40, {37, 44, 54, 67, 89, 98, 109, 125, 133, 139}},
        {K::Interest, "Edebiyat", "IEde", "Edeb", 10, 40, {36, 47, 55, 66, 81, 85, 99, 116, 119, 126}},
        {K::Interest, "Güzel Sanatlar", "IGuz", "Guze", 10, 40, {32, 43, 63, 71, 77, 86, 104, 120, 131, 135}},
        {K::Interest, "Müzik", "IMuz", "Muzi", 10, 40, {41, 48, 60, 61, 72, 78, 88, 103, 112, 136}},
        {K::Interest, "Sosyal Yardım", "ISya", "Sosyar", 11, 40, {31, 46, 62, 70, 79, 91, 102, 111, 121, 132}},
        {K::Value, "Yeteneği Kullanma", "DYet", "YetKul", 11, 40, {170, 176, 185, 187, 198, 204, 215, 222, 224, 230}},
        {K::Value, "Yaratıcılık", "DYar", "Yarat", 13, 40, {148, 150, 155, 156, 159, 165, 201, 203, 212, 229}},
        {K::Value, "Yarışma", "DYrs", "Yaris", 11, 40, {149, 157, 167, 178, 183, 193, 214, 216, 219, 225}},
        {K::Value, "İşbirliği", "DIsb", "IsBir", 10, 40, {142, 147, 151, 158, 164, 166, 171, 184, 211, 226}},
        {K::Value, "Değişiklik", "DDeg", "Degis", 11, 40, {140, 145, 162, 173, 188, 197, 205, 207, 209, 210}},
        {K::Value, "Düzenli Yaşam", "DDuz", "Duzen", 10, 40, {143, 153, 154, 161, 163, 177, 186, 189, 217, 218}},
        {K::Value, "Liderlik", "DLid", "Lider", 11, 40, {175, 179, 180, 191, 192, 194, 199, 200, 202, 206}},
        {K::Value, "Kazanç", "DKaz", "Kazanc", 12, 40, {168, 174, 182, 190, 195, 196, 208, 213, 221, 228}},
        {K::Value, "Ün Sahibi Olma", "DUns", "UnSah", 10, 40, {144, 146, 152, 160, 169, 172, 181, 220, 223, 227}},
    };
    // The three labels follow the kind order that scoreNorms uses: Aptitude, Interest, Value.
    return NormInventory{QStringLiteral("NormKDE"), 230,
                         {QStringLiteral("Yetenek"), QStringLiteral("Ilgi"), QStringLiteral("Degerler")},
                         std::move(scales), {}};
}
// clang-format on

// Fills the scales each answer position counts for.
NormInventory withPositions(NormInventory inventory)
{
    // The table holds answers + 1 entries, so it is indexed by the 1-based position and entry 0
    // stays empty. For ABKÖ, entry 167 ends up as {0, 12}, which is Sözel and Edebiyat.
    inventory.positions.assign(size_t(inventory.answers) + 1, {});
    for (size_t s = 0; s < inventory.scales.size(); ++s)
        for (int q : inventory.scales[s].questions)
            inventory.positions[size_t(q)].push_back(int(s));
    return inventory;
}

} // namespace

const NormInventory& abkoInventory()
{
    // The function-local static is built once, on the first call, and the returned reference stays
    // valid for the rest of the program.
    static const NormInventory inventory = withPositions(makeAbko());
    return inventory;
}

const NormInventory& kdeInventory()
{
    static const NormInventory inventory = withPositions(makeKde());
    return inventory;
}

// Blank and '*' are mapped to 'A', so they are worth 1. Subtracting 64 gives '@' 0 and 'A'-'D'
// 1-4, while 'E' gives 5 and is rejected. Marks below '@' go negative, so they are tried again
// with 48 subtracted, which gives '0'-'4' 0-4. Lower case 'a' gives 33, and NUL is negative both
// times, so both are rejected.
int answerValue(QChar mark)
{
    if (mark == u' ' || mark == u'*')
        mark = u'A';
    int v = int(mark.unicode()) - 64;
    if (v < 0)
        v = int(mark.unicode()) - 48;
    return v >= 0 && v <= 4 ? v : -1;
}

// top_ becomes the largest high of any scale: 44 for ABKÖ and 40 for KDE. Each scale gets top_ + 1
// empty slots, indexed by raw score. scoreNorms clamps every raw score into the scale's range
// before the lookup, so the raw score never exceeds top_.
NormLookup::NormLookup(const NormInventory& inventory)
{
    for (const NormScale& s : inventory.scales)
        top_ = std::max(top_, s.high);
    byScale_.assign(inventory.scales.size(), std::vector<std::optional<double>>(size_t(top_) + 1));
    taken_.assign(size_t(top_) + 1, false);
}

// rows_ counts every row passed in, including the ones that are ignored. A Puan outside 0..top_ is
// ignored, and so is a Puan already taken, which means the first row in index order wins. Columns
// are matched to scales by position: extra columns are dropped, and scales without a column keep
// no norm.
void NormLookup::addRow(int puan, const std::vector<std::optional<double>>& columns)
{
    ++rows_;
    if (puan < 0 || puan > top_ || taken_[size_t(puan)])
        return;
    taken_[size_t(puan)] = true;
    for (size_t s = 0; s < byScale_.size() && s < columns.size(); ++s)
        byScale_[s][size_t(puan)] = columns[s];
}

// The scale must be an index into the inventory's scales, because it is not checked here. A raw
// score outside 0..top_ gets no norm.
std::optional<double> NormLookup::lookup(int scale, int raw) const
{
    if (raw < 0 || raw > top_)
        return std::nullopt;
    return byScale_[size_t(scale)][size_t(raw)];
}

NormScores scoreNorms(const NormInventory& inventory, QStringView answers, const NormLookup& norms)
{
    NormScores out;
    scoreNorms(inventory, answers, norms, out);
    return out;
}

// out is reset first, so that a reused object carries nothing over from the previous sheet.
void scoreNorms(const NormInventory& inventory, QStringView answers, const NormLookup& norms, NormScores& out)
{
    out.values.clear();
    out.strongest.clear();
    out.badPosition = 0;
    out.badMark = QChar();
    std::array<int, 32> raw{}; // per scale; an inventory has fewer
    const size_t scales = std::min(inventory.scales.size(), raw.size());
    for (int q = 1; q <= inventory.answers; ++q) {
        // A position past the end of the string reads as NUL, which answerValue rejects. For
        // example, 168 characters given to ABKÖ stop at position 169 with a NUL mark. On an early
        // return, values and strongest stay empty, so callers must check badPosition before
        // reading them.
        const QChar mark = q <= answers.size() ? answers[q - 1] : QChar(u'\0');
        const int v = answerValue(mark);
        if (v < 0) {
            out.badPosition = q;
            out.badMark = mark;
            return;
        }
        // One answer adds its value to every scale that lists the position. For example, ABKÖ
        // position 167 adds to both Sözel and Edebiyat.
        for (int s : inventory.positions[size_t(q)])
            raw[size_t(s)] += v;
    }
    out.values.resize(scales);
    for (size_t s = 0; s < scales; ++s) {
        const NormScale& scale = inventory.scales[s];
        // The raw score is clamped first. For example, a Sözel raw score of 12 becomes 16, and 50
        // becomes 44. When the norm table has no value for the clamped score, the clamped raw
        // score itself is used as the value.
        const int clamped = std::clamp(raw[s], scale.low, scale.high);
        out.values[s] = norms.lookup(int(s), clamped).value_or(double(clamped));
    }
    // The strongest scale of each kind; the earlier one wins a tie.
    for (const ScaleKind kind : {ScaleKind::Aptitude, ScaleKind::Interest, ScaleKind::Value}) {
        // The comparison is strict, so a later scale must be strictly higher to take the place of
        // an earlier one. A kind with no scales, such as Value in ABKÖ, adds no label.
        int best = -1;
        for (size_t s = 0; s < scales; ++s)
            if (inventory.scales[s].kind == kind && (best < 0 || out.values[s] > out.values[size_t(best)]))
                best = int(s);
        if (best >= 0)
            out.strongest << inventory.scales[size_t(best)].label;
    }
}

const std::vector<SkoSubScale>& skoSubScales()
{
    // Positions 1-50 each belong to exactly one of the seven sub-scales. C needs 3 "D" answers for
    // its first text, and every other sub-scale needs 4. The letters A-G match the slots 0-6 of
    // CountScores.
    static const std::vector<SkoSubScale> scales = {
        {u'A',
         QStringLiteral("BAŞKALARININ SİZİ NASIL GÖRDÜĞÜ İLE İLGİLİ ENDİŞELER"),
         {3, 14, 17, 25, 32, 41, 46, 47},
         4,
         QStringLiteral(
             "Başkalarının sizi nasıl gördüğü sizin için büyük önem taşıyor. Çevrenizdeki insanların"
             " değerlendirmeleri bir sınav durumunda zihinsel faaliyetinizi olumsuz etkiliyor ve sınav"
             " başarınızı tehlikeye atıyor."),
         QStringLiteral(
             "Başkalarının sizinle ilgili görüşleri sizin için fazla önem taşımıyor. Bu sebeple"
             " sınavlara hazırlanırken çevrenizdeki insanların sizinle ilgili düşündükleri üzerinde"
             " kafa yorup zaman ve enerji kaybetmiyorsunuz.")},
        {u'B',
         QStringLiteral("KENDİNİZİ NASIL GÖRDÜĞÜNÜZLE İLGİLİ ENDİŞELER"),
         {2, 9, 16, 24, 31, 38, 40},
         4,
         QStringLiteral(
             "Sınavlardaki başarınızla kendinize olan saygınızı eşdeğer görüyorsunuz. Sınavlarda"
             " ölçülerin kişilik değeriniz olmayıp bilgi düzeyiniz olduğunu kabullenmeniz gerekir."
             " Düşünce biçiminiz problemleri çözmek konusunda size yardımcı olmadığı endişelerinizi"
             " arttırıp elinizi kolunuzu bağlıyor."),
         QStringLiteral(
             "Sınavlardaki başarınızla kendi kişiliğinize verdiğiniz değeri birbirinden oldukça iyi"
             " ayırabildiğiniz anlaşılmaktadır. Bu tutumunuz problemleri daha etkili çözmenize imkan"
             " vermekte, başarınızı olumlu yönde etkilemektedir.")},
        {u'C',
         QStringLiteral("GELECEKLE İLGİLİ ENDİŞELER"),
         {1, 8, 15, 23, 30, 49},
         3,
         QStringLiteral(
             "Sınavlardaki başarınızı gelecekteki mutluluğunuz ve başarınızın tek ölçütü olarak"
             " görüyorsunuz. Bu yaklaşım biçiminin sonucu olarak sınavların güvenliğiniz ve amaçlara"
             " ulaşmanız konusunda engel olduğunu düşünüyorsunuz. Bu düşünceler bilginizi yeterince"
             " ortaya koymanızı güçleştiriyor ve başarınızı tehdit ediyor."),
         QStringLiteral(
             "Gelecekteki mutluluğunuzun, başarınızın ve güvenliğinizin tek belirleyicisinin"
             " sınavlardaki başarınız olmadığının farkındasınız. Bu sebeple sınavlara verilmesi"
             " gereken aşamalar olarak bakmanız, bilginizi yeterince ortaya koymanıza imkan veriyor.")},
        {u'D',
         QStringLiteral("YETERİNCE HAZIRLANAMAMAKLA İLGİLİ ENDİŞELER"),
         {6, 11, 18, 26, 33, 42},
         4,
         QStringLiteral(
             "Sınavları kişiliğiniz konusundaki değeriniz ve gelecekteki güvenliğinizin bir ölçüsü"
             " olarak gördüğünüz için herhangi bir sınava hazırlık dönemi sizin için kriz dönemi"
             " oluyor. Sınavda başarılı olmanızı sağlayacak olan hazırlanma tekniklerini öğrenirseniz,"
             " kendinize güveniniz artacak, endişelerinizi kontrol etmek için önemli bir adım atmış"
             " olacaksınız."),
         QStringLiteral(
             "Bir sınava verdiğiniz önem, o sınavın kendi değerinden büyük olmadığı için sınavlara"
             " büyük gerginlik hissetmeden hazırlanıyorsunuz. Sınavda başarılı olabilmek için, sınava"
             " hazırlanmanın sistemini bilmeniz, gereksiz gerginlikleri yaşamamanıza ve sınava huzurlu"
             " bir şekilde çalışarak başarınızın yükselmesine imkan veriyor.")},
        {u'E',
         QStringLiteral("BEDENSEL TEPKİLER"),
         {5, 12, 19, 27, 34, 39, 43},
         4,
         QStringLiteral(
             "Bir sınava hazırlanırken iştahsızlık, uykusuzluk, gerginlik gibi birçok bedensel"
             " rahatsızlıkla mücadele etmek zorunda kaldığınız anlaşılmaktadır. Bu rahatsızlıklar"
             " sınavla ilgili hazırlığınızı güçleştirmekte ve başarınızı olumsuz etkilemektedir."
             " Bedensel tepkilerinizi kontrol etmeyi başarmanız zihinsel olarak hem hazırlığınızı, hem"
             " de sınavda bildiklerinizi ortaya koymanızı kolaylaştıracaktır."),
         QStringLiteral("Sınava hazırlık sırasında heyecanınızı kontrol edebildiğiniz ve bedensel olarak"
                        " çalışmanızı zorlaştıracak bir rahatsızlık hissetmediğiniz anlaşılmaktadır.")},
        {u'F',
         QStringLiteral("ZİHİNSEL TEPKİLER"),
         {4, 13, 20, 21, 28, 35, 36, 37, 48, 50},
         4,
         QStringLiteral("Sınava hazırlanırken veya sınav arasında çevrenizde olan bitenden fazlasıyla"
                        " etkilenmeniz ve dikkatinizi toplamakta güçlük çekmeniz yüksek sınav kaygısının"
                        " işaretidir. Bu durum düşünce akışını yavaşlatır ve başarıyı engeller. Zihinsel ve"
                        " bedensel rahatsızlığınız birbirini körükler ve sınava hazırlığınızı zorlaştırır."
                        " Sınavlarda başarılı olabilmek için zihinsel tepkilerinizi kontrol altına almayı"
                        " öğrenmelisiniz."),
         QStringLiteral(
             "Zihinsel açıdan sınava hazırlanırken veya sınav sırasında önemli bir rahatsızlık"
             " yaşamadığınız görülmektedir. Heyecanınızı kontrol etmeniz, zihinsel ve duygusal olarak"
             " hazırlığınızı kolaylaştırmakta ve başarınızı arttırmaktadır.")},
        {u'G',
         QStringLiteral("GENEL SINAV KAYGISI"),
         {7, 10, 22, 29, 44, 45},
         4,
         QStringLiteral(
             "Sınavlarda kendinize güvenemediğiniz, sınavları varlığınız ve geleceğiniz için bir"
             " tehdit olarak gördüğünüz anlaşılmaktadır. Sınavlara sahip oldukları önemin çok üzerinde"
             " değer vermekte ve belki de bu sebeple çok fazla heyecanlanmaktasınız. Sınav kaygınızı"
             " azaltacak  teknikleri öğrenmeniz, hem eğitim başarınızı yükseltecek, hem hayattan"
             " aldığınız zevki artıracak, hem de sizi daha etkili bir insan yapacaktır."),
         QStringLiteral(
             "Sınavları geçilmesi gereken zorunlu engeller gibi görerek hazırlandığınız"
             " anlaşılmaktadır. Eğitim hayatında sınavların, hayatın bir parçası olduğunun"
             " farkındasınız ve bu tavrınız sınavlara hazırlığınızı kolaylaştırarak, eğitim başarınızı"
             " olumlu yönde etkilemektedir.")},
    };
    return scales;
}

CountScores scoreSko(QStringView answers)
{
    CountScores out;
    const auto& scales = skoSubScales();
    for (size_t s = 0; s < scales.size(); ++s) {
        for (int q : scales[s].questions) {
            // Only an upper-case 'D' agrees. Lower case, any other mark, or a position past the
            // end of the string counts as differing, so agreeing + differing always equals the
            // sub-scale's question count. For example, 4 "D" answers out of A's 8 questions select
            // the high text, and 3 select the low one. Every SKÖ sub-scale gets a comment.
            if (q <= answers.size() && answers[q - 1] == u'D')
                ++out.agreeing[s];
            else
                ++out.differing[s];
        }
        out.comments[s] = out.agreeing[s] >= scales[s].threshold ? scales[s].high : scales[s].low;
    }
    return out;
}

// scoreCddo looks up comments through this function, so the keys stored in comments must be folded
// in the same way.
QString CddoReference::codeKey(const QString& code)
{
    return text::FoldTurkish(code);
}

// subScale must be between 0 and 6. For A, the thresholds are (10, 5): a score of 10 or more gives
// level 1, 5 to 9 gives level 2, and 0 to 4 gives level 3.
int cddoLevel(int subScale, int score)
{
    // The thresholds H and L of A … G: level 1 from H on, level 2 from L on, else 3.
    static constexpr std::array<std::pair<int, int>, 7> thresholds{
        {{10, 5}, {5, 3}, {6, 3}, {8, 4}, {5, 3}, {5, 3}, {8, 4}}};
    const auto [high, low] = thresholds[size_t(subScale)];
    return score >= high ? 1 : score >= low ? 2 : 3;
}

CountScores scoreCddo(QStringView answers, const CddoReference& reference)
{
    static const QString letters = QStringLiteral("ABCDEFG");
    CountScores out;
    // A question that has no Kategori row, or whose letter is not a single character from A to G
    // (compared case-sensitively), counts for no sub-scale.
    for (int q = 1; q <= CddoQuestions; ++q) {
        const auto& question = reference.questions[size_t(q)];
        if (!question)
            continue;
        const int s = question->letter.size() == 1 ? int(letters.indexOf(question->letter[0])) : -1;
        if (s < 0)
            continue;
        // The answer is a view of one character, and it is compared exactly with the stored key.
        // Case matters, and a key longer than one character never matches. A position past the end
        // of the string gives an empty view, which differs from any non-empty key.
        const QStringView answer = q <= answers.size() ? answers.mid(q - 1, 1) : QStringView();
        if (answer == question->key)
            ++out.agreeing[size_t(s)];
        else
            ++out.differing[size_t(s)];
    }
    // The score is the differing count. For example, C (index 2) with 4 differing answers has
    // thresholds (6, 3), which gives level 2 and the code "C2". That code is then looked up under
    // its folded key.
    for (int s = 0; s < 7; ++s) {
        const QString code = letters[s] + QString::number(cddoLevel(s, out.differing[size_t(s)]));
        // A row without text (Null or "") leaves the comment empty, as a missing row does:
        // the comment fields take no empty text.
        const auto it = reference.comments.constFind(CddoReference::codeKey(code));
        if (it != reference.comments.constEnd() && !it.value().isEmpty())
            out.comments[size_t(s)] = it.value();
    }
    return out;
}

} // namespace kuta::guidance
