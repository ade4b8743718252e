// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/engine_state.h"
#include "engine/load_database.h"
#include "engine/service.h"

namespace lexmira {
namespace {

struct Case {
  const char* source;
  const char* translation;
};

// The full data set as the build installs it. Each table is one construction; a sentence that
// stops coming out right means a rule, a weight or a function word slid back.
class GrammarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      LoadTranslator(std::string(LEXMIRA_BIN_DIR) + "/");
    } catch (const std::exception& e) {
      loadError_ = e.what();
    }
  }

  static void Expect(const std::vector<Case>& cases, std::int32_t target) {
    ASSERT_TRUE(loadError_.empty()) << loadError_;
    for (const Case& c : cases) {
      TargetLanguage = target;
      ResetEngine();
      EXPECT_EQ(WideToUtf8(TranslateText(Utf8ToWide(c.source))), c.translation) << c.source;
    }
  }

  static std::string loadError_;
};

std::string GrammarTest::loadError_;

TEST_F(GrammarTest, EnglishNounPhrasesTakeTheArticleOnTheirFirstWord) {
  Expect({{"The old house is big.", "Старата къща е голяма."},
          // the full article on a masculine subject, the short one on an object
          {"The old man is here.", "Старият човек е тук."},
          {"I see the old house.", "Виждам старата къща."},
          {"We live in a small town.", "Живеем в малък град."}},
         kBulgarian);
}

TEST_F(GrammarTest, EnglishDeterminersAgreeWithTheirNoun) {
  Expect({// a possessive before a bare noun is the clitic after it ("баща ми": kin, no article)
          {"Our house is small.", "Къщата ни е малка."},
          {"My father is here.", "Баща ми е тук."},
          {"Our old house is small.", "Нашата стара къща е малка."},
          {"This book is new.", "Тази книга е нова."},
          {"These houses are old.", "Тези къщи са стари."},
          {"She reads every book.", "Чете всяка книга."},
          // the count form of a masculine noun after a numeral
          {"I have two brothers.", "Имам два братя."}},
         kBulgarian);
}

TEST_F(GrammarTest, EnglishOfAndPossessiveSBecomeNa) {
  Expect({{"The roof of the house is red.", "Покривът на къщата е червен."},
          {"The girl's mother is a doctor.", "Майката на момичето е доктор."}},
         kBulgarian);
}

TEST_F(GrammarTest, EnglishPronounsDropAsSubjectsAndBecomeClitics) {
  Expect({{"He reads books.", "Чете книги."},
          {"I see him.", "Виждам го."},
          {"She does not see us.", "Не ни вижда."},
          // a clause does not open with a form of "съм"
          {"I am happy.", "Аз съм доволен."},
          {"He has lived here.", "Той е живял тук."}},
         kBulgarian);
}

TEST_F(GrammarTest, EnglishAuxiliariesAndNegation) {
  Expect({{"We will come tomorrow.", "Ще дойдем утре."},
          {"They will not come.", "Няма да дойдат."},
          {"I can swim.", "Мога да плувам."},
          {"You must sleep.", "Трябва да спиш."},
          {"I want to sleep.", "Искам да спя."},
          {"They are reading.", "Четат."},
          {"I was at home.", "Аз бях вкъщи."},
          {"The houses were big.", "Къщите бяха големи."}},
         kBulgarian);
}

TEST_F(GrammarTest, EnglishTenseTakesItsBulgarianAspect) {
  Expect({// a finished past event: the perfective aorist; a state or a progressive: imperfective
          {"She found the key.", "Намери ключа."},
          {"We didn't see the dog.", "Не видяхме кучето."},
          {"She was writing a letter.", "Пишеше буква."},
          // the present perfect of a finished event is the aorist too; of a state, "съм" + "-л"
          {"They have found the book.", "Намериха книгата."},
          {"She has lived here.", "Тя е живяла тук."},
          // the conditional: "бих" with the past participle
          {"I would help you.", "Бих те помагал."},
          {"We wouldn't sleep.", "Не бихме спали."}},
         kBulgarian);
}

TEST_F(GrammarTest, EnglishClausesAndImperatives) {
  Expect({// a clause as an object: "че" after a comma, with or without "that"
          {"I think he is tired.", "Мисля, че той е уморен."},
          {"I think that we live here.", "Мисля, че живеем тук."},
          {"She thinks that he was here.", "Мисли, че той беше тук."},
          // a prohibition is the imperfective imperative; "let's" is "хайде да"
          {"Don't open the door.", "Не отваряй вратата."},
          // an order to do something once: the perfective, with a dative clitic after "give"
          {"Give me the book.", "Дай ми книгата."},
          {"I will tell you.", "Ще ти кажа."},
          {"Let's go.", "Хайде да отидем."}},
         kBulgarian);
}

TEST_F(GrammarTest, EnglishWhQuestionsKeepTheirNegationAndPredicate) {
  Expect({{"Why don't you answer?", "Защо не отговаряш?"},
          {"Why aren't you here?", "Защо не си тук?"},
          {"Why is the door open?", "Защо е вратата отворена?"},
          {"Where is he going?", "Къде отива?"},
          // a negative tag is "нали"
          {"You love children, don't you?", "Обичаш деца, нали?"}},
         kBulgarian);
}

TEST_F(GrammarTest, EnglishContractions) {
  Expect({{"I don't know.", "Не зная."},
          {"She can't swim.", "Не може да плува."},
          // the negated "have" is "нямам"
          {"She doesn't have a car.", "Няма автомобил."},
          {"We did not have time.", "Нямахме време."}},
         kBulgarian);
}

TEST_F(GrammarTest, EnglishQuestionsTakeLi) {
  Expect({{"Do you like tea?", "Харесваш ли чай?"},
          {"Where do you live?", "Къде живееш?"},
          {"Is he a teacher?", "Учител ли е?"},
          {"There is a dog in the garden.", "Има куче в градината."},
          {"Cats and dogs sleep.", "Котки и кучета спят."}},
         kBulgarian);
}

TEST_F(GrammarTest, EnglishNamesKeepTheirCapitalAndSpellInBulgarianLetters) {
  Expect({{"Tom is here.", "Том е тук."}, {"John's car is red.", "Автомобилът на Джон е червен."}},
         kBulgarian);
}

TEST_F(GrammarTest, BulgarianImperativesAndImpersonalClauses) {
  Expect({{"Бъди внимателен.", "Be careful."},
          {"Трудно е.", "It is hard."},
          {"Знам, че не си глупава.", "I know, that you are not foolish."}},
         kEnglish);
}

TEST_F(GrammarTest, BulgarianDefinitenessBecomesTheAndA) {
  Expect({{"Котката спи.", "The cat sleeps."},
          {"Виждам голямата къща.", "I see the large house."},
          {"Вратата на къщата е червена.", "The door of the house is red."},
          {"Тази книга е нова.", "This book is new."},
          {"Котките и кучетата спят.", "The cats and the dogs sleep."}},
         kEnglish);
}

TEST_F(GrammarTest, BulgarianVerbsGetTheirSubjectPronounAndTense) {
  Expect({{"Не харесвам студен чай.", "I don't like cold tea."},
          {"Искам да спя.", "I want to sleep."},
          {"Ще дойдем утре.", "We will come tomorrow."},
          {"Той е написал писмо.", "He has written a letter."},
          {"Виждам го.", "I see him."},
          {"Видях котка.", "I saw a cat."},
          {"Той видя котка.", "He saw a cat."},
          {"Мога да плувам.", "I can swim."}},
         kEnglish);
}

TEST_F(GrammarTest, BulgarianQuestionsAndIma) {
  Expect({{"Той чете ли?", "Does he read?"},
          {"Четеш ли книги?", "Do you read books?"},
          {"Можеш ли да ми помогнеш?", "Can you help me?"},
          {"Има котка.", "There is a cat."}},
         kEnglish);
}

// A name we spelt that is also a Bulgarian word ("том" the volume) is the name only where the word
// itself has a capital; a Bulgarian name no dictionary translates is transliterated.
TEST_F(GrammarTest, NamesThatAreAlsoBulgarianWords) {
  Expect({{"Видях Том вчера.", "I saw Tom yesterday."},
          {"Прочетох първия том.", "I read the first volume."},
          {"Кейт и Майк са тук.", "Kate and Mike are here."},
          {"Той живее в Пловдив.", "He lives in Plovdiv."}},
         kEnglish);
  Expect({{"Kate and Mike are here.", "Кейт и Майк са тук."}}, kBulgarian);
}

// A set phrase of our own list outweighs its words read one by one by the rules.
TEST_F(GrammarTest, SetPhrasesOutweighTheirWords) {
  Expect({{"Maybe he is here.", "Може би той е тук."},
          {"He is in front of the house.", "Той е пред къщата."},
          {"Thank you.", "Благодаря."},
          {"Do you have any books?", "Имаш ли някакви книги?"}},
         kBulgarian);
  Expect({{"Може би той е тук.", "Maybe he is here."},
          {"Имаш ли някакви книги?", "Do you have any books?"},
          {"Те се обичат един друг.", "They love each other."}},
         kEnglish);
}

// The common sense of a word before the rare one the dictionary happens to list first.
TEST_F(GrammarTest, TheCommonSenseComesFirst) {
  Expect({{"I hear a dog.", "Чувам куче."},
          {"It is a big problem.", "Голям проблем е."},
          {"The people are here again.", "Хората са тук отново."}},
         kBulgarian);
  Expect({{"Ти си прав.", "You are right."},
          {"Говоря английски.", "I speak English."},
          {"Той живее тук.", "He lives here."},
          {"Втората книга е нова.", "The second book is new."}},
         kEnglish);
}

TEST_F(GrammarTest, BulgarianConditionalAndNegatedModals) {
  Expect({// "бих" is the conditional auxiliary, never the aorist of "бия"
          {"Бихме дошли утре.", "We would come tomorrow."},
          {"Не бих казал това.", "I wouldn't say this."},
          {"Бихте ли помогнали?", "Would you help?"},
          {"Бих могъл да плувам.", "I could swim."},
          // the negation of a modal goes with the modal
          {"Не мога да спя.", "I can't sleep."},
          {"Той не може да плува.", "He can't swim."},
          {"Не можах да дойда.", "I could not come."},
          {"Не трябва да спиш.", "You mustn't sleep."},
          {"Не мога.", "I can't."}},
         kEnglish);
}

TEST_F(GrammarTest, BulgarianPredicatesBeforeTheClitics) {
  Expect({// the participle before its auxiliary is the perfect
          {"Виждал съм котка.", "I have seen a cat."},
          {"Писала си писмо.", "You have written a letter."},
          {"Виждал ли си котка?", "Have you seen a cat?"},
          // the negated perfect keeps "have"
          {"Той не е писал писмо.", "He has not written a letter."},
          // an adjective or adverb before "съм" comes after "be"
          {"Много съм уморен.", "I am very tired."},
          {"Гладни сме.", "We are hungry."},
          // an adjective that is also a passive participle is not the perfect
          {"Гладен ли си?", "Are you hungry?"},
          // "ли" after the predicate or the subject
          {"Аз ли съм виновен?", "Am I guilty?"},
          {"Той ли дойде?", "Did he come?"}},
         kEnglish);
}

TEST_F(GrammarTest, BulgarianOpeningAdverbsAndImpersonalClauses) {
  Expect({{"Днес е студено.", "It is cold today."},
          {"Тук беше тъмно.", "It was dark here."},
          {"Вчера видях котка.", "I saw a cat yesterday."},
          // a degree adverb stays with its predicate
          {"Много е студено.", "It is very cold."},
          // a perfective form that is also an aorist is the aorist
          {"Той дойде вчера.", "He came yesterday."}},
         kEnglish);
}

TEST_F(GrammarTest, BulgarianNegativeConcordIsOneNegation) {
  Expect({{"Никой не дойде.", "Nobody came."},
          {"Никой не ме вижда.", "Nobody sees me."},
          {"Никой не може да плува.", "Nobody can swim."},
          // not the subject when the verb is in another person
          {"Нищо не виждам.", "I see nothing."},
          {"Не виждам нищо.", "I see nothing."},
          {"Никога не спя.", "I never sleep."}},
         kEnglish);
}

TEST_F(GrammarTest, BulgarianQuestionWordsDemonstrativesAndPossessives) {
  Expect({{"Какво четеш?", "What do you read?"},
          {"Защо спиш?", "Why do you sleep?"},
          {"Кога дойде?", "When did you come?"},
          {"Какво ще правим?", "What will we do?"},
          // "кой" before a third person is the subject, "кого" the object
          {"Кой те вижда?", "Who sees you?"},
          {"Кого видя?", "Who did you see?"},
          {"Къде си?", "Where are you?"},
          {"Къде е котката?", "Where is the cat?"},
          // the impersonal "може" asks with the person of the verb after "да"
          {"Може ли да отворя вратата?", "Can I open the door?"},
          {"Видя ли котката?", "Did you see the cat?"},
          {"Това е котка.", "This is a cat."},
          // the reflexive possessive "си" after a definite noun is not the copula
          {"Тя чете писмото си.", "She reads the letter."}},
         kEnglish);
}

TEST_F(GrammarTest, BulgarianFutureQuestionsAndNyama) {
  Expect({{"Ще ми помогнеш ли?", "Will you help me?"},
          // "няма да" is the negated future, "няма" before a noun phrase "there is no"
          {"Той няма да плува.", "He won't swim."},
          {"Няма хляб.", "There is no bread."},
          {"Няма никой тук.", "There is nobody here."},
          // "нямам" is a verb with its negation inside
          {"Той няма кола.", "He doesn't have a car."}},
         kEnglish);
}

TEST_F(GrammarTest, BeWithItsPredicateSaysItsPersonWithoutASubject) {
  // "be" whose subject stands apart (an apposition between them) is still conjugated, never the
  // dictionary's "съм"; a lone "was" is the third person singular
  Expect({{"Tom, my friend, is a good man.", "Том, приятеля ми, е добър човек."},
          {"My sister, a teacher, is at home.", "Сестра ми, учител, е вкъщи."},
          {"My grandfather, a doctor, was a kind man.", "Дядо ми, доктор, беше любезен човек."}},
         kBulgarian);
}

TEST_F(GrammarTest, NamesOfSeveralWordsAndFunctionWords) {
  // a dictionary name outweighs its words read one by one and keeps its capitals
  Expect({{"He lives in New York.", "Живее в Ню Йорк."},
          {"South Africa is a large country.", "Южна Африка е голяма държава."},
          // function words the dictionaries lack
          {"He does not work here anymore.", "Не работи тук вече."},
          {"Shall we begin?", "Ще започваме?"},
          {"Say it once again.", "Кажи го още веднъж."}},
         kBulgarian);
  Expect({{"Такива книги са скъпи.", "Such books are expensive."},
          {"Където живея, няма море.", "Where I live, there is no sea."},
          // a perfective made by a suffix reads as its imperfective partner
          {"Те се съгласиха.", "They agreed."},
          // "хайде да" before a verb of the first person plural is "let's"
          {"Хайде да ядем.", "Let's eat."}},
         kEnglish);
}

TEST_F(GrammarTest, BulgarianMassNounsTakeNoA) {
  // a noun English mostly uses without "a" gets none where the Bulgarian has no article
  Expect({{"Тя пие мляко.", "She drinks milk."},
          {"Пия студена вода.", "I drink cold water."},
          {"Видях котка.", "I saw a cat."}},
         kEnglish);
}

TEST_F(GrammarTest, EnglishPeoplesNamesAreSpeltNotTranslated) {
  // a person keeps the name (the dictionary's "Иванов" for "Johnson", "Иван" for "John"), an
  // unstressed last syllable is written "-сън", "-ър"; a place keeps its Bulgarian name
  Expect({{"Johnson is here.", "Джонсън е тук."},
          {"I know Walker.", "Зная Уокър."},
          {"John and Smith work in Paris.", "Джон и Смит работят в Париж."}},
         kBulgarian);
}

}  // namespace
}  // namespace lexmira
