# SPDX-License-Identifier: GPL-3.0-or-later

"""Tests of the data set pipeline (data/import) on tiny fixtures of each source's format."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
sys.path.insert(0, os.path.join(HERE, "..", "..", "data", "import"))

import apertium  # noqa: E402
import bg_morph  # noqa: E402
import dictionaries  # noqa: E402
import en_morph  # noqa: E402
import hunspell  # noqa: E402
import lexicon  # noqa: E402
import names  # noqa: E402


def read(name, mode="r"):
    with open(os.path.join(DATA, name), mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


class CleaningTest(unittest.TestCase):
    def test_translations_become_entries(self):
        cases = [
            ("про́бег", "пробег"),                      # stress mark
            ("ѝ", "и"),                                 # the tokenizer has no "ѝ"
            ("бя́гане (за хора)", "бягане"),             # a note
            ("ез. остро ударение (?)", "остро ударение"),  # a domain label
            ("  магически   знак ", "магически знак"),
            ("акне 2.", "акне"),                         # a sub-sense number
            ("email", ""),                              # Latin script
            ("сл. Хр. AD", ""),
            ("(само бележка)", ""),
            ("т.е.", ""),                               # abbreviations, not labels
            ("пр.н.е.", ""),
            ("е", "е"),
            ("[[съ́бота]] и [[неде́ля]]", "събота и неделя"),  # links to other entries
            ("[[жи́тел]] на [[Земя|Земя́та]]", "жител на Земята"),
        ]
        for raw, want in cases:
            with self.subTest(raw=raw):
                self.assertEqual(dictionaries.clean_bulgarian(raw), want)


class FreeDictTest(unittest.TestCase):
    def test_numbered_senses_with_sub_senses(self):
        head, pos, senses = dictionaries.parse_freedict_entry(read("freedict-fixture.txt"))
        self.assertEqual((head, pos), ("run", "n"))
        # " 3." opens a sub-sense without translations: its gloss belongs to sense 3, and the
        # trailing "2." of "бяг 2." is a sub-sense number, not part of the translation.
        self.assertEqual([t for t, _ in senses], [["пробег"], ["бягане", "тичане"], ["бяг"]])
        self.assertEqual(senses[1][1], "act of running")
        self.assertEqual(senses[2][1], "quick pace fast gallop")

    def test_single_sense_entry(self):
        head, pos, senses = dictionaries.parse_freedict_entry("ATM /ˌeɪ/ <n>\nбанкома́т\n(banking) machine\n")
        self.assertEqual((head, pos, senses), ("ATM", "n", [(["банкомат"], "(banking) machine")]))

    def test_dictd_offsets_are_base64(self):
        body = "first\nпърво\n" + "second <n>\nвторо\n"
        first = len("first\nпърво\n".encode("utf-8"))
        second = len("second <n>\nвторо\n".encode("utf-8"))
        alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

        def b64(n):
            s = ""
            while True:
                s = alphabet[n % 64] + s
                n //= 64
                if n == 0:
                    return s

        index = ["00databaseurl\tA\tB", "second\t%s\t%s" % (b64(first), b64(second))]
        self.assertEqual(dictionaries.read_dictd(index, body.encode("utf-8")),
                         [("second", "second <n>\nвторо\n")])


class WordNetTest(unittest.TestCase):
    def test_sense_counts_add_up_by_part_of_speech(self):
        lines = ["house%1:06:00:: 1 157", "house%1:14:00:: 6 1", "house%2:42:02:: 1 13",
                 "look_after%2:41:00:: 1 5", "fine%5:00:00:good:01 2 4", "broken line"]
        self.assertEqual(dictionaries.read_wordnet_counts(lines),
                         {("house", "noun"): 158, ("house", "verb"): 13, ("look after", "verb"): 5,
                          ("fine", "adj"): 4})

    def test_hypernyms_and_gloss_of_a_synset(self):
        line = ("02084071 05 n 03 dog 0 domestic_dog 0 Canis_familiaris 0 002 @ 02083346 n 0000 "
                "~ 01322604 n 0000 | a member of the genus Canis")
        s = dictionaries.read_wordnet_data([line], "n")["02084071"]
        self.assertEqual(s.words, ["dog", "domestic_dog", "canis_familiaris"])
        self.assertEqual(s.hypernyms, ["02083346"])
        self.assertEqual(s.gloss, "a member of the genus Canis")


class BgofficeTest(unittest.TestCase):
    def test_entries_sub_entries_and_parts_of_speech(self):
        got = {(t.english, t.pos, t.bulgarian) for t in
               dictionaries.read_bgoffice(read("bgoffice-fixture.dat", "rb"))}
        self.assertEqual(got, {
            ("access", "noun", "достъп"),
            ("access control", "noun", "контрол"),
            ("access control", "noun", "управление на достъпа"),
            ("access time", "noun", "време на достъп"),
            ("access", "verb", "осъществявам достъп до"),
            ("affix", "noun", "афикс"),
            ("affix", "noun", "приставка"),
        })


class HunspellTest(unittest.TestCase):
    def setUp(self):
        self.affixes = hunspell.read_affixes(read("tiny.aff").split("\n"))

    def test_a_rule_applies_only_where_its_strip_text_ends_the_stem(self):
        self.assertEqual([f for _, f in self.affixes.forms("къща", "K")], ["къщата", "къщи", "къщите"])
        self.assertEqual(self.affixes.forms("стол", "K"), [])
        self.assertEqual([f for _, f in self.affixes.forms("стол", "C")], ["стола", "столи", "столите", "столът"])

    def test_the_word_count_line_and_unflagged_words(self):
        words = hunspell.read_dictionary(read("tiny.dic").split("\n"))
        self.assertEqual(words[0], ("студент", "C"))
        self.assertEqual(words[-1], ("и", ""))
        self.assertEqual(len(words), 5)


class ApertiumTest(unittest.TestCase):
    def test_expansion_drops_self_loops_and_skips_cyclic_sections(self):
        pairs = sorted(apertium.expand(read("tiny.att").split("\n")))
        self.assertEqual(pairs, [("2", "2"), ("кот", "кот<n><f>"), ("котка", "котка<n><f>")])

    def test_verbs_are_named_by_their_first_person_singular(self):
        pairs = [
            ("чета", "чете<vblex><imperf><tv><pres><p1><sg>"),
            ("чете", "чете<vblex><imperf><tv><pres><p3><sg>"),
            ("четох", "чете<vblex><imperf><tv><aor><p1><sg>"),
            ("чeтох", "чете<vblex><imperf><tv><aor><p1><sg>"),  # a Latin "e": left out
            ("четял", "чете<vblex><imperf><tv><lp><pii><m><sg>"),
        ]
        paradigms = bg_morph.read_apertium(pairs)
        self.assertEqual(list(paradigms), [("чета", "verb")])
        p = paradigms[("чета", "verb")]
        self.assertEqual(p.lexical, ("imperf", "tv"))
        self.assertEqual(sorted(p.forms), [
            ("чета", ("pres", "p1", "sg")), ("чете", ("pres", "p3", "sg")),
            ("четох", ("aorist", "p1", "sg")), ("четял", ("imperf_part", "masc", "sg"))])
        self.assertEqual(bg_morph.LEMMA_OF_APERTIUM[("чете", "vblex")], "чета")

    def test_noun_values(self):
        cases = [
            (["m", "sg", "nom", "def", "subj"], ("sg", "art", "full_art")),
            (["m", "sg", "nom", "def", "obj"], ("sg", "art")),
            (["m", "ct", "nom", "ind"], ("pl", "count")),
            (["f", "sg", "voc", "ind"], ("voc", "sg")),
        ]
        for tags, key in cases:
            with self.subTest(tags=tags):
                self.assertEqual(bg_morph.apertium_values("n", tags)[1], key)


class LearntTagsTest(unittest.TestCase):
    """Tags learnt on the lemmas both sources know carry over to a lemma only hunspell knows."""

    def test_rules_learn_their_tags_from_apertium(self):
        affixes = hunspell.read_affixes(read("tiny.aff").split("\n"))
        dictionary = hunspell.read_dictionary(read("tiny.dic").split("\n"))
        pairs = []
        for lemma in ("студент", "адвокат"):
            pairs += [(lemma + "а", lemma + "<n><m><sg><nom><def><obj>"),
                      (lemma + "а", lemma + "<n><m><ct><nom><ind>"),
                      (lemma + "ът", lemma + "<n><m><sg><nom><def><subj>"),
                      (lemma + "и", lemma + "<n><m><pl><nom><ind>"),
                      (lemma + "ите", lemma + "<n><m><pl><nom><def>"),
                      (lemma, lemma + "<n><m><sg><nom><ind>")]
        known = bg_morph.read_apertium(pairs)
        tags = bg_morph.RuleTags()
        tags.learn(affixes, dictionary, known)
        made = bg_morph.hunspell_paradigms(affixes, dictionary, tags, known)
        turist = made[("турист", "noun")]
        self.assertEqual(turist.lexical, ("masc",))
        # "-а" is both the short article and the count form: both readings are kept.
        self.assertEqual(sorted(turist.forms), sorted([
            ("туриста", ("pl", "count")), ("туриста", ("sg", "art")), ("туристът", ("sg", "art", "full_art")),
            ("туристи", ("pl",)), ("туристите", ("pl", "art"))]))
        self.assertEqual(bg_morph.agreement(made, known), (10, 10))
        # No lemma with flag K is known: its forms are a feminine noun's by the flag's default
        # part of speech and the ending, but their tags cannot be learnt and are not guessed.
        self.assertNotIn(("къща", "noun"), made)


class ArticledFormsTest(unittest.TestCase):
    def test_articled_participles_from_their_plain_forms(self):
        tagged = {("четял", ("imperf_part", "masc", "sg")): 1, ("четяла", ("imperf_part", "fem", "sg")): 1,
                  ("четели", ("imperf_part", "pl")): 1}
        got = bg_morph.derive_articled(["четялата", "четелите", "четелия", "четелият", "четейки", "четяхме"],
                                       tagged)
        self.assertEqual(sorted(got), sorted([
            ("четялата", ("imperf_part", "fem", "sg", "art")),
            ("четелите", ("imperf_part", "pl", "art")),
            ("четелия", ("imperf_part", "masc", "sg", "art")),
            ("четелият", ("imperf_part", "masc", "sg", "art", "full_art")),
            ("четейки", ("gerund",))]))


class EnglishTest(unittest.TestCase):
    def test_spelling_rules(self):
        cases = [("box", "boxes", "boxed", "boxing"), ("city", "cities", "citied", "citying"),
                 ("play", "plays", "played", "playing"), ("make", "makes", "maked", "making"),
                 ("tie", "ties", "tied", "tying"), ("agree", "agrees", "agreed", "agreeing")]
        for word, s, ed, ing in cases:
            with self.subTest(word=word):
                self.assertEqual((en_morph.s_form(word), en_morph.ed_form(word), en_morph.ing_form(word)),
                                 (s, ed, ing))

    def test_irregular_verbs_from_the_exception_list(self):
        p = en_morph.paradigm("go", "verb", exceptions=["went", "gone"])
        forms = dict((k, f) for f, k in p.forms)
        self.assertEqual(forms[en_morph.PAST], "went")
        self.assertEqual(forms[en_morph.PAST_PART], "gone")
        self.assertEqual(forms[en_morph.PRESENT_3SG], "goes")

    def test_apertium_forms_come_first(self):
        p = en_morph.paradigm("bad", "adj", {en_morph.COMPARATIVE: ["worse"], en_morph.SUPERLATIVE: ["worst"]})
        self.assertEqual(p.forms, [("worse", ("comp",)), ("worst", ("sup",))])


class GroupsTest(unittest.TestCase):
    def test_stem_is_the_prefix_every_form_shares(self):
        self.assertEqual(lexicon.common_prefix(["къща", "къщата", "къщи"]), "къщ")
        self.assertEqual(lexicon.common_prefix(["go", "went", "gone"]), "")


class NamesTest(unittest.TestCase):
    def test_english_names_in_bulgarian_letters(self):
        cases = [("Tom", "том"), ("John", "джон"), ("Sharon", "шарон"), ("Cecil", "сесил"),
                 # a silent final "e" or "es" makes the vowel before its consonant long
                 ("Kate", "кейт"), ("Mike", "майк"), ("Kyle", "кайл"), ("Jones", "джоунс"),
                 ("James", "джеймс"), ("Luke", "люк"), ("Bruce", "брус"), ("Steve", "стив"),
                 # not after another vowel, and not without a consonant between
                 ("Louise", "лоуис"), ("Lee", "ли"),
                 ("Reed", "рийд"), ("Dean", "дийн"),
                 # an unstressed last syllable as the papers write it
                 ("Johnson", "джонсън"), ("Clinton", "клинтън"), ("Walker", "уокър"),
                 ("Miller", "милър"), ("Summers", "сумърс"),
                 # too short for an unstressed ending of its own
                 ("Ashton", "аштън"), ("Ton", "тон"), ("Iver", "ивер")]
        for english, bulgarian in cases:
            with self.subTest(english=english):
                self.assertEqual(names.bulgarian_spelling(english), bulgarian)

    def test_bulgarian_names_in_latin_letters(self):
        cases = [("Пловдив", "plovdiv"), ("Мери", "meri"), ("Жеко", "zheko"), ("Юлия", "yuliya"),
                 ("Цветан", "tsvetan"), ("Щерев", "shterev"), ("Търново", "tarnovo"),
                 ("Ivan", ""), ("Ана-Мария", "")]
        for bulgarian, latin in cases:
            with self.subTest(bulgarian=bulgarian):
                self.assertEqual(names.latin_spelling(bulgarian), latin)

    def test_a_spelling_that_is_a_bulgarian_word(self):
        build = lexicon.Build(None, None)
        build.forms_of["bg"] = {
            "том": [(("bg", "том", "noun"), ())],
            "мери": [(("bg", "меря", "verb"), ("imperative", "p2", "sg"))],
            "си": [(("bg", "съм", "verb"), ("pres", "p2", "sg")), (("bg", "себе", "pron"), ("dat",))],
            "мария": [(("bg", "мария", "name"), ())],
        }
        cases = [("том", "content"), ("мери", "content"), ("си", "closed"), ("мария", None),
                 ("джон", None)]
        for spelling, kind in cases:
            with self.subTest(spelling=spelling):
                self.assertEqual(build.name_homograph(spelling), kind)


class PrefixedVerbsTest(unittest.TestCase):
    def test_an_untranslated_prefixed_verb_takes_its_base_verbs_translations(self):
        build = lexicon.Build(None, None, log=lambda *_: None)
        T = lexicon.dictionaries.Translation
        build.translations = [T("eat", "verb", 0, 0, "ям", "freedict", ""),
                              T("feed", "verb", 1, 0, "ям", "apertium", ""),
                              T("dine", "verb", 2, 0, "ям", "freedict", ""),
                              T("write", "verb", 0, 0, "пиша", "freedict", ""),
                              T("sign", "verb", 0, 0, "подпиша", "freedict", "")]
        forms = [("x", ("pres", "p3", "sg"))]
        for verb in ("ям", "изям", "пиша", "подпиша", "изпия"):
            build.add_word("bg", verb, "verb", "bg_verb_perf", ("perf",), forms, "hunspell")
        build.add_word("bg", "наям", "verb", "-", (), [], "hunspell")  # no forms: no verb of ours
        build.wn_counts = {}
        build.read_prefixed_verbs()
        got = {(t.bulgarian, t.english) for t in build.translations if t.source == "prefixed"}
        # FreeDict's senses before Apertium's, two at most; a verb a dictionary translates keeps
        # its own; the base must be a verb a dictionary translates.
        self.assertEqual(got, {("изям", "eat"), ("изям", "dine")})

    def test_a_perfective_made_by_a_suffix_takes_its_partners_translations(self):
        build = lexicon.Build(None, None, log=lambda *_: None)
        T = lexicon.dictionaries.Translation
        build.translations = [T("agree", "verb", 1, 0, "съгласявам", "freedict", ""),
                              T("consent", "verb", 0, 0, "съгласявам", "freedict", ""),
                              T("throw", "verb", 0, 0, "хвърлям", "freedict", ""),
                              T("fling", "verb", 0, 1, "хвърлям", "freedict", ""),
                              T("decide", "verb", 0, 0, "решавам", "freedict", "")]
        # "throw" is the common verb: it comes first although "fling" has no later sense
        build.wn_counts = {("agree", "verb"): 300, ("consent", "verb"): 20,
                           ("throw", "verb"): 200, ("fling", "verb"): 10}
        forms = [("x", ("pres", "p3", "sg"))]
        for verb, aspect in (("съгласявам", "imperf"), ("хвърлям", "imperf"), ("решавам", "imperf"),
                             ("съглася", "perf"), ("хвърля", "-"), ("реша", "perf"),
                             ("ставам", "imperf"), ("стана", "perf")):
            build.add_word("bg", verb, "verb", "bg_verb", (aspect,), forms, "hunspell")
        build.read_prefixed_verbs()
        got = [(t.bulgarian, t.rank, t.english) for t in build.translations if t.source == "partner"]
        # a partner nothing translates gives nothing; an imperfective is nobody's perfective
        self.assertEqual(sorted(got), [("реша", 0, "decide"), ("съглася", 0, "agree"),
                                       ("съглася", 1, "consent"), ("хвърля", 0, "throw"),
                                       ("хвърля", 1, "fling")])


if __name__ == "__main__":
    unittest.main()
