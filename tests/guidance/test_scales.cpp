// The scoring of one respondent of each questionnaire, as tables of cases.
#include "guidance/scales.h"

#include <gtest/gtest.h>

using namespace kuta::guidance;

namespace {

// Lookups with no row: every scale keeps its brought-in raw score.
NormLookup none(const NormInventory& inventory)
{
    // No addRow call, so every raw score misses the table and scoreNorms reports each scale's raw
    // score after its range is applied, as the blank cases below expect (Ticaret 11).
    return NormLookup(inventory);
}

// Made-up norms: 1000 + the raw score, for every raw score but those in `missing`.
NormLookup thousands(const NormInventory& inventory, const QList<int>& missing = {})
{
    // Every row gives all scales the same value, so the result depends only on the raw score: a
    // scale with raw 11 reads 1011, and a raw score listed in `missing` gets no row.
    NormLookup lookup(inventory);
    // Rows 0 to 44 cover every raw score these cases reach: the ABKÖ maximum seen is Sözel's 44
    // and KDE's 40.
    for (int puan = 0; puan <= 44; ++puan)
        if (!missing.contains(puan))
            lookup.addRow(puan, std::vector<std::optional<double>>(inventory.scales.size(), 1000.0 + puan));
    return lookup;
}

// Finds the first scale with exactly this label, or returns -1; callers cast the result straight
// to size_t, so each label they pass must be one of the inventory's.
int scaleOf(const NormInventory& inventory, const QString& label)
{
    for (size_t s = 0; s < inventory.scales.size(); ++s)
        if (inventory.scales[s].label == label)
            return int(s);
    return -1;
}

} // namespace

// Letters A to D score 1 to 4 and digits 0 to 4 score as themselves; a blank and '*' score 1 and
// '@' scores 0. Any other mark, including lower case, Turkish letters and NUL, gives -1.
TEST(GuidanceScoring, AnswerMarksCountByTheirValue)
{
    // The -1 marks here are the ones the invalid-mark test below plants ('5', 'E', 'a', 'ş', NUL),
    // so the two tests agree on what is invalid.
    const std::pair<QChar, int> cases[] = {
        {u'A', 1},  {u'B', 2},  {u'C', 3},  {u'D', 4},  {u' ', 1},   {u'*', 1},  {u'@', 0},
        {u'0', 0},  {u'1', 1},  {u'2', 2},  {u'3', 3},  {u'4', 4},   {u'5', -1}, {u'E', -1},
        {u'a', -1}, {u'd', -1}, {u'ş', -1}, {u'Ş', -1}, {u'\0', -1}, {u'?', -1}, {u'!', -1},
    };
    for (const auto& [mark, value] : cases)
        EXPECT_EQ(answerValue(mark), value) << QString(mark).toStdString();
}

// Worked example from these cases: Ticaret has 11 questions, so blanks sum to 11, all "D" to 44,
// which is cut to 39, and "@" to 0, which is raised to 10.
TEST(GuidanceScoring, AbkoClampsEachScaleIntoItsRangeBeforeTheLookup)
{
    const NormInventory& abko = abkoInventory();
    struct Case
    {
        QChar mark;
        const char* label;
        double value;
    };
    const Case cases[] = {
        // 170 blanks: every position counts 1, the sums equal the question counts.
        {u' ', "Sözel", 16},
        {u' ', "El Göz Koordinasyonu", 15},
        {u' ', "Sanat", 10},
        {u' ', "İkna", 12},
        {u' ', "Ticaret", 11},
        // 170 "D": every position counts 4.
        {u'D', "Sözel", 44},
        {u'D', "Şekil-Uzay", 40},
        {u'D', "Ticaret", 39},
        {u'D', "Sayısal", 40},
        // "@" counts 0: each scale at its lower bound.
        {u'@', "Sözel", 16},
        {u'@', "Ticaret", 10},
    };
    for (const Case& c : cases) {
        // The string is 230 long, but only the first 170 positions are scored for ABKÖ, so the
        // remaining marks have no effect here.
        const NormScores s = scoreNorms(abko, QString(230, c.mark), none(abko));
        ASSERT_EQ(s.badPosition, 0);
        EXPECT_EQ(s.values[size_t(scaleOf(abko, c.label))], c.value)
            << c.label << " " << QString(c.mark).toStdString();
        // With norms, the norm of the clamped score.
        const NormScores n = scoreNorms(abko, QString(230, c.mark), thousands(abko));
        // The clamped score is what gets looked up, so Ticaret reads 1039, not 1044, and Sözel
        // with "@" reads 1016, not 1000.
        EXPECT_EQ(n.values[size_t(scaleOf(abko, c.label))], 1000 + c.value) << c.label;
    }
    // Positions 151 and 167 count for two scales, 37 for none; 171 on are not read.
    QString answers(170, u'D');
    // Each '@' takes 4 from every scale that holds its position, since '@' counts 0 where "D"
    // counts 4.
    for (int q : {37, 151, 167})
        answers[q - 1] = u'@';
    // Sixty invalid 'x' marks after position 170 still leave badPosition at 0, which shows nothing
    // past 170 is read.
    answers += QString(60, u'x');
    const NormScores s = scoreNorms(abko, answers, none(abko));
    ASSERT_EQ(s.badPosition, 0);
    const NormScores allD = scoreNorms(abko, QString(170, u'D'), none(abko));
    // Only the three scales named below drop to 40; every other scale, including the ones touched
    // at 151 or 167 but still clamped, equals its all-D value.
    for (size_t k = 0; k < abko.scales.size(); ++k) {
        const QString& label = abko.scales[k].label;
        const bool lower = label == "İkna" || label == "Sosyal Yardım" || label == "Edebiyat";
        EXPECT_EQ(s.values[k], lower ? 40 : allD.values[k]) << label.toStdString(); // 44 - 4
    }
}

// badPosition is 1-based and badMark is the offending character; the first invalid mark ends
// scoring, and 0 means there was none.
TEST(GuidanceScoring, AnInvalidMarkStopsAtItsPosition)
{
    const struct
    {
        int position;
        QChar mark;
    } cases[] = {{1, u'5'}, {37, u'E'}, {100, u'a'}, {170, u'ş'}, {170, u'\0'}};
    for (const auto& c : cases) {
        QString answers(230, u'B');
        answers[c.position - 1] = c.mark;
        // Position 170 is the last one ABKÖ reads, so 'ş' and NUL there are still caught.
        const NormScores s = scoreNorms(abkoInventory(), answers, none(abkoInventory()));
        EXPECT_EQ(s.badPosition, c.position);
        EXPECT_EQ(s.badMark, c.mark);
        // KDE reads all 230.
        EXPECT_EQ(scoreNorms(kdeInventory(), answers, none(kdeInventory())).badPosition, c.position);
    }
    // An 'E' at 230 lies beyond ABKÖ's 170 positions but inside KDE's 230, so only KDE reports it.
    QString late(230, u'B');
    late[229] = u'E';
    EXPECT_EQ(scoreNorms(abkoInventory(), late, none(abkoInventory())).badPosition, 0);
    // A string of 100 reads position 101 as missing, and a missing mark counts as invalid, so 101
    // is reported.
    EXPECT_EQ(scoreNorms(kdeInventory(), late, none(kdeInventory())).badPosition, 230);
    // A short answer string misses its last positions.
    EXPECT_EQ(scoreNorms(abkoInventory(), QString(100, u'A'), none(abkoInventory())).badPosition, 101);
}

// On equal values the scale that comes earlier in the inventory is kept for its kind.
TEST(GuidanceScoring, TheEarlierScaleWinsATie)
{
    const NormScores abko = scoreNorms(abkoInventory(), QString(230, u'D'), thousands(abkoInventory()));
    // Sözel 44 outweighs the others at 40; İkna, Sosyal and the others at 44 tie: Sosyal first.
    EXPECT_EQ(abko.strongest, (QStringList{"Sözel", "Sosyal"}));
    // All equal: the first of each kind.
    QString answers(230, u'@');
    // Every KDE scale sits at its lower bound with "@", so the ties leave the first scale of each
    // of the three kinds.
    const NormScores flat = scoreNorms(kdeInventory(), answers, thousands(kdeInventory()));
    EXPECT_EQ(flat.strongest, (QStringList{"Sözel", "İkna", "Yaratıcılık"}));
    // All "D" gives each KDE scale 40; with equal norms the first scale of each kind wins again.
    const NormScores allD = scoreNorms(kdeInventory(), QString(230, u'D'), thousands(kdeInventory()));
    EXPECT_EQ(allD.strongest, (QStringList{"Sözel", "Temel Bilim", "Yeteneği Kullanma"}));
}

// With all "A", each ten-question scale sums to 10 and is raised to its lower bound (Sözel 14,
// Mekanik 10); with all "D", 40 is kept.
TEST(GuidanceScoring, KdeRaisesEachScaleToItsLowerBound)
{
    const NormInventory& kde = kdeInventory();
    const struct
    {
        QChar mark;
        const char* label;
        double raw;
    } cases[] = {
        {u'A', "Sözel", 14},    {u'A', "İkna", 13},           {u'A', "Yaratıcılık", 13},
        {u'A', "Kazanç", 12},   {u'A', "İş Ayrıntıları", 12}, {u'A', "Sayısal", 11},
        {u'A', "Liderlik", 11}, {u'A', "Mekanik", 10},        {u' ', "Sözel", 14},
        {u'*', "Müzik", 10},    {u'D', "Sözel", 40},          {u'D', "Ün Sahibi Olma", 40},
        {u'0', "Sözel", 14},    {u'0', "Temel Bilim", 10},    {u'@', "Değişiklik", 11},
    };
    for (const auto& c : cases) {
        const NormScores s = scoreNorms(kde, QString(230, c.mark), none(kde));
        ASSERT_EQ(s.badPosition, 0);
        EXPECT_EQ(s.values[size_t(scaleOf(kde, c.label))], c.raw) << c.label;
    }
    // Every position belongs to exactly one scale of ten questions.
    std::vector<int> seen(231, 0);
    // Ten questions per scale, with each of the 230 positions used once, means 23 scales, the bar
    // count the KDE chart report expects.
    for (const NormScale& scale : kde.scales) {
        EXPECT_EQ(scale.questions.size(), 10u) << scale.label.toStdString();
        for (int q : scale.questions)
            ++seen[size_t(q)];
    }
    // Index 0 of seen is never used; question numbers run from 1 to 230.
    for (int q = 1; q <= 230; ++q)
        EXPECT_EQ(seen[size_t(q)], 1) << q;
}

// Worked example: all "A" gives Sözel 10, raised to 14, which has no row and stays 14. Sayısal
// gives 10, raised to 11, which reads 1011, and that beats Sözel's 14.
TEST(GuidanceScoring, ARawScoreWithoutANormRowIsComparedAsItStands)
{
    // No row for 14: "Sözel" keeps its raw 14, "Sayısal" and "Şekil-Uzay" get 1011, and
    // the norm score of "Sayısal" wins over the raw value.
    const NormInventory& kde = kdeInventory();
    // Only raw 14 is left out of the norm rows, so every other scale still gets a norm value.
    const NormScores s = scoreNorms(kde, QString(230, u'A'), thousands(kde, {14}));
    EXPECT_EQ(s.values[size_t(scaleOf(kde, "Sözel"))], 14);
    EXPECT_EQ(s.values[size_t(scaleOf(kde, "Sayısal"))], 1011);
    EXPECT_EQ(s.strongest.value(0), "Sayısal");
}

// ---- SKÖ ----

namespace {
// One SKÖ sub-scale's letter with the comment for a high count and the one for a low count.
struct SkoText
{
    QChar letter;
    const char* high;
    const char* low;
};
// The fourteen interpretation texts, byte for byte.
const SkoText kSkoTexts[] = {
    {u'A',
     "Başkalarının sizi nasıl gördüğü sizin için büyük önem taşıyor. Çevrenizdeki insanların "
     "değerlendirmeleri bir sınav durumunda zihinsel faaliyetinizi olumsuz etkiliyor ve sınav başarınızı "
     "tehlikeye atıyor.",
     "Başkalarının sizinle ilgili görüşleri sizin için fazla önem taşımıyor. Bu sebeple sınavlara "
     "hazırlanırken çevrenizdeki insanların sizinle ilgili düşündükleri üzerinde kafa yorup zaman ve enerji "
     "kaybetmiyorsunuz."},
    {u'B',
     "Sınavlardaki başarınızla kendinize olan saygınızı eşdeğer görüyorsunuz. Sınavlarda ölçülerin kişilik "
     "değeriniz olmayıp bilgi düzeyiniz olduğunu kabullenmeniz gerekir. Düşünce biçiminiz problemleri çözmek "
     "konusunda size yardımcı olmadığı endişelerinizi arttırıp elinizi kolunuzu bağlıyor.",
     "Sınavlardaki başarınızla kendi kişiliğinize verdiğiniz değeri birbirinden oldukça iyi ayırabildiğiniz "
     "anlaşılmaktadır. Bu tutumunuz problemleri daha etkili çözmenize imkan vermekte, başarınızı olumlu "
     "yönde etkilemektedir."},
    {u'C',
     "Sınavlardaki başarınızı gelecekteki mutluluğunuz ve başarınızın tek ölçütü olarak görüyorsunuz. Bu "
     "yaklaşım biçiminin sonucu olarak sınavların güvenliğiniz ve amaçlara ulaşmanız konusunda engel "
     "olduğunu düşünüyorsunuz. Bu düşünceler bilginizi yeterince ortaya koymanızı güçleştiriyor ve "
     "başarınızı tehdit ediyor.",
     "Gelecekteki mutluluğunuzun, başarınızın ve güvenliğinizin tek belirleyicisinin sınavlardaki başarınız "
     "olmadığının farkındasınız. Bu sebeple sınavlara verilmesi gereken aşamalar olarak bakmanız, bilginizi "
     "yeterince ortaya koymanıza imkan veriyor."},
    {u'D',
     "Sınavları kişiliğiniz konusundaki değeriniz ve gelecekteki güvenliğinizin bir ölçüsü olarak gördüğünüz "
     "için herhangi bir sınava hazırlık dönemi sizin için kriz dönemi oluyor. Sınavda başarılı olmanızı "
     "sağlayacak olan hazırlanma tekniklerini öğrenirseniz, kendinize güveniniz artacak, endişelerinizi "
     "kontrol etmek için önemli bir adım atmış olacaksınız.",
     "Bir sınava verdiğiniz önem, o sınavın kendi değerinden büyük olmadığı için sınavlara büyük gerginlik "
     "hissetmeden hazırlanıyorsunuz. Sınavda başarılı olabilmek için, sınava hazırlanmanın sistemini "
     "bilmeniz, gereksiz gerginlikleri yaşamamanıza ve sınava huzurlu bir şekilde çalışarak başarınızın "
     "yükselmesine imkan veriyor."},
    {u'E',
     "Bir sınava hazırlanırken iştahsızlık, uykusuzluk, gerginlik gibi birçok bedensel rahatsızlıkla "
     "mücadele etmek zorunda kaldığınız anlaşılmaktadır. Bu rahatsızlıklar sınavla ilgili hazırlığınızı "
     "güçleştirmekte ve başarınızı olumsuz etkilemektedir. Bedensel tepkilerinizi kontrol etmeyi başarmanız "
     "zihinsel olarak hem hazırlığınızı, hem de sınavda bildiklerinizi ortaya koymanızı kolaylaştıracaktır.",
     "Sınava hazırlık sırasında heyecanınızı kontrol edebildiğiniz ve bedensel olarak çalışmanızı "
     "zorlaştıracak bir rahatsızlık hissetmediğiniz anlaşılmaktadır."},
    {u'F',
     "Sınava hazırlanırken veya sınav arasında çevrenizde olan bitenden fazlasıyla etkilenmeniz ve "
     "dikkatinizi toplamakta güçlük çekmeniz yüksek sınav kaygısının işaretidir. Bu durum düşünce akışını "
     "yavaşlatır ve başarıyı engeller. Zihinsel ve bedensel rahatsızlığınız birbirini körükler ve sınava "
     "hazırlığınızı zorlaştırır. Sınavlarda başarılı olabilmek için zihinsel tepkilerinizi kontrol altına "
     "almayı öğrenmelisiniz.",
     "Zihinsel açıdan sınava hazırlanırken veya sınav sırasında önemli bir rahatsızlık yaşamadığınız "
     "görülmektedir. Heyecanınızı kontrol etmeniz, zihinsel ve duygusal olarak hazırlığınızı "
     "kolaylaştırmakta ve başarınızı arttırmaktadır."},
    {u'G',
     "Sınavlarda kendinize güvenemediğiniz, sınavları varlığınız ve geleceğiniz için bir tehdit olarak "
     "gördüğünüz anlaşılmaktadır. Sınavlara sahip oldukları önemin çok üzerinde değer vermekte ve belki de "
     "bu sebeple çok fazla heyecanlanmaktasınız. Sınav kaygınızı azaltacak  teknikleri öğrenmeniz, hem "
     "eğitim başarınızı yükseltecek, hem hayattan aldığınız zevki artıracak, hem de sizi daha etkili bir "
     "insan yapacaktır.",
     "Sınavları geçilmesi gereken zorunlu engeller gibi görerek hazırlandığınız anlaşılmaktadır. Eğitim "
     "hayatında sınavların, hayatın bir parçası olduğunun farkındasınız ve bu tavrınız sınavlara "
     "hazırlığınızı kolaylaştırarak, eğitim başarınızı olumlu yönde etkilemektedir."},
};
} // namespace

// The texts are compared as UTF-8 bytes, so any change to a letter, accent or space makes this
// test fail.
TEST(GuidanceScoring, SkoTextsAreTheProgramsOwn)
{
    const auto& scales = skoSubScales();
    ASSERT_EQ(scales.size(), 7u);
    for (size_t s = 0; s < 7; ++s) {
        EXPECT_EQ(scales[s].letter, kSkoTexts[s].letter);
        // The index s is streamed so a failure names the sub-scale.
        EXPECT_EQ(scales[s].high.toUtf8(), QByteArray(kSkoTexts[s].high)) << s;
        EXPECT_EQ(scales[s].low.toUtf8(), QByteArray(kSkoTexts[s].low)) << s;
    }
    // The double blank in G's high text is checked on its own, since it is easy to miss in the
    // byte comparison.
    EXPECT_TRUE(scales[6].high.contains(QStringLiteral("azaltacak  teknikleri")));
}

// The sizes add up to 50, which is the answer length used. Only an upper-case 'D' agrees; 'Y', 'd'
// and an empty string count every question as differing.
TEST(GuidanceScoring, SkoCountsTheDAnswersAgainstEachThreshold)
{
    // The question count of each sub-scale A to G, in order.
    const std::array<int, 7> sizes{8, 7, 6, 6, 7, 10, 6};
    // agreeing plus differing always equals the sub-scale's question count, with missing answers
    // counted as differing.
    const CountScores allD = scoreSko(QString(50, u'D'));
    const CountScores none = scoreSko(QString(50, u'Y'));
    const CountScores lower = scoreSko(QString(50, u'd'));
    const CountScores empty = scoreSko(QString());
    for (size_t s = 0; s < 7; ++s) {
        EXPECT_EQ(allD.agreeing[s], sizes[s]);
        EXPECT_EQ(allD.differing[s], 0);
        EXPECT_EQ(allD.comments[s], skoSubScales()[s].high);
        // Each of these answer strings scores zero agreement, so every sub-scale gets its low
        // comment.
        for (const CountScores* other : {&none, &lower, &empty}) {
            EXPECT_EQ(other->agreeing[s], 0);
            EXPECT_EQ(other->differing[s], sizes[s]);
            EXPECT_EQ(other->comments[s], skoSubScales()[s].low);
        }
    }
    // Thresholds: "D" on the first n questions of a sub-scale.
    const struct
    {
        size_t scale;
        int dCount;
        bool high;
    } cases[] = {{0, 3, false}, {0, 4, true}, {2, 2, false}, {2, 3, true},
                 {5, 3, false}, {5, 4, true}, {6, 4, true}};
    // The thresholds read off these cases are 4 for A, 3 for C, 4 for F and at most 4 for G; the
    // count just below a threshold keeps the low comment.
    for (const auto& c : cases) {
        QString answers(50, u' ');
        // Question numbers are 1-based, hence the -1 when the answer is placed.
        for (int k = 0; k < c.dCount; ++k)
            answers[skoSubScales()[c.scale].questions[size_t(k)] - 1] = u'D';
        const CountScores s = scoreSko(answers);
        EXPECT_EQ(s.agreeing[c.scale], c.dCount);
        EXPECT_EQ(s.agreeing[c.scale] + s.differing[c.scale], int(skoSubScales()[c.scale].questions.size()));
        EXPECT_EQ(s.comments[c.scale], c.high ? skoSubScales()[c.scale].high : skoSubScales()[c.scale].low)
            << c.scale << " " << c.dCount;
    }
    // "D" on questions 1, 8 and 15: C reaches its threshold of 3 alone.
    QString c3(50, u'Y');
    // None of the questions 1, 8 and 15 is in A, since A's count stays 0; C takes all three, and
    // its other three questions differ.
    for (int q : {1, 8, 15})
        c3[q - 1] = u'D';
    const CountScores s = scoreSko(c3);
    EXPECT_EQ(s.agreeing[2], 3);
    EXPECT_EQ(s.differing[2], 3);
    EXPECT_EQ(s.comments[2], skoSubScales()[2].high);
    EXPECT_EQ(s.agreeing[0], 0);
}

// ---- ÇDDÖ ----

namespace {
// Question q in sub-scale "ABCDEFG"[(q - 1) % 7], keyed "A"; every comment "<code> yorumu".
CddoReference reference()
{
    // Reference of the ÇDDÖ scoring: questions are indexed by their 1-based number, each entry
    // optional, and comments are looked up by codeKey of a sub-scale letter followed by a level.
    CddoReference r;
    // Question q goes to sub-scale (q - 1) % 7, so questions 1, 8, 15 and so on make up A.
    for (int q = 1; q <= CddoQuestions; ++q)
        r.questions[size_t(q)] = CddoQuestion{QString(QChar(u'A' + (q - 1) % 7)), QStringLiteral("A")};
    for (const QChar letter : QStringLiteral("ABCDEFG"))
        for (int level = 1; level <= 3; ++level) {
            const QString code = QString(letter) + QString::number(level);
            // Each comment text starts with its own code, so a test can read back which level was
            // chosen.
            r.comments.insert(CddoReference::codeKey(code), code + QStringLiteral(" yorumu"));
        }
    return r;
}
} // namespace

// A higher differing count gives a lower level: for scale 0, 10 gives 1, 5 to 9 give 2, and 0 to 4
// give 3.
TEST(GuidanceScoring, CddoLevelsAtEachBoundary)
{
    const struct
    {
        int scale, score, level;
    } cases[] = {
        {0, 10, 1}, {0, 9, 2}, {0, 5, 2}, {0, 4, 3}, {1, 5, 1}, {1, 4, 2}, {1, 3, 2}, {1, 2, 3},
        {2, 6, 1},  {2, 5, 2}, {2, 3, 2}, {2, 2, 3}, {3, 8, 1}, {3, 4, 2}, {3, 3, 3}, {4, 5, 1},
        {4, 2, 3},  {5, 3, 2}, {6, 8, 1}, {6, 7, 2}, {6, 4, 2}, {6, 3, 3}, {0, 0, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cddoLevel(c.scale, c.score), c.level) << c.scale << " " << c.score;
}

// Nine agreeing answers per sub-scale across seven sub-scales means 63 scored questions.
TEST(GuidanceScoring, CddoScoresTheDifferingAnswers)
{
    const CddoReference r = reference();
    // Every answer the key: nothing differs, every sub-scale at level 3.
    const CountScores right = scoreCddo(QString(73, u'A'), r);
    for (size_t s = 0; s < 7; ++s) {
        EXPECT_EQ(right.agreeing[s], 9);
        EXPECT_EQ(right.differing[s], 0);
        EXPECT_EQ(right.comments[s], QString(QChar(u'A' + int(s))) + QStringLiteral("3 yorumu"));
    }
    // Lower case, blanks and other marks differ; positions 64 to 73 are never scored.
    QString answers = QString(63, u'a') + QString(10, u'B');
    // Worked example: the lower-case 'a' never matches the key "A", so A differs 9 times and gets
    // level 2, while B differs 9 times and gets level 1.
    const CountScores lower = scoreCddo(answers, r);
    EXPECT_EQ(lower.differing[0], 9);
    EXPECT_EQ(lower.comments[0], QStringLiteral("A2 yorumu"));
    EXPECT_EQ(lower.comments[1], QStringLiteral("B1 yorumu"));
    // The Z marks at 64 to 73 change nothing, which shows those positions are never scored.
    answers = QString(63, u'A') + QString(10, u'Z');
    EXPECT_EQ(scoreCddo(answers, r).differing, right.differing);
    // A blank is a differing answer; so is a missing one.
    EXPECT_EQ(scoreCddo(QString(73, u' '), r).differing[3], 9);
    // An empty string scores every question as differing, just as blanks do.
    EXPECT_EQ(scoreCddo(QString(), r).differing[6], 9);

    // A lower-case letter in Kategori counts the question nowhere; a missing row too;
    // a missing comment leaves the comment empty.
    CddoReference odd = reference();
    // A Kategori of "a" matches no sub-scale letter, so question 1 is counted nowhere.
    odd.questions[1]->letter = QStringLiteral("a");
    // Question 8 is also in A, so A keeps 7 of its 9 questions.
    odd.questions[8].reset();
    // With nothing differing, A falls at level 3, and its removed A3 comment leaves comments[0]
    // without a value.
    odd.comments.remove(CddoReference::codeKey(QStringLiteral("A3")));
    // All answers match the key, so the 7 questions A still counts all agree and none differ.
    const CountScores s = scoreCddo(QString(73, u'A'), odd);
    EXPECT_EQ(s.agreeing[0], 7);
    EXPECT_EQ(s.agreeing[0] + s.differing[0], 7);
    EXPECT_FALSE(s.comments[0].has_value());
    EXPECT_EQ(s.comments[1], QStringLiteral("B3 yorumu"));
}
