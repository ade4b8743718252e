# SPDX-License-Identifier: GPL-3.0-or-later

"""The data set itself: words with their paradigms, dictionary entries, meaning groups and the
semantic hierarchy, and how they are written as the compiler's source files.

Words. Every word is (language, dictionary form, category) with a word class and its tagged forms.
Its stem is the longest prefix shared by all its forms; the rest of each form is an ending. Words
whose class, base ending and endings are the same share one inflexion group.

Entries. Every sense of an English headword is a meaning group (glid): the English entry and its
Bulgarian translations, the first of them the primary one. Weights fall with the sense number and
the rank of a translation and depend on the source: our own core list, FreeDict, bgoffice's
computer terms, and the Apertium dictionaries joined through Macedonian, in falling confidence.
"""

import difflib
import gzip
import math
import os
import re
from collections import Counter, defaultdict, namedtuple

import apertium
import bg_morph
import dictionaries
import en_morph
import hunspell
import names

# Word classes: the key of the inflexion details and of the category defaults in attributes.tsv.
CLASSES = {
    "-": 0,
    "bg_n_masc": 1, "bg_n_fem": 2, "bg_n_neut": 3, "bg_n_pl": 4, "bg_adj": 5,
    "bg_verb_imperf": 6, "bg_verb_perf": 7, "bg_verb": 8, "bg_pron": 9, "bg_num": 10,
    "en_noun": 20, "en_adj": 21, "en_verb": 22, "en_pron": 23,
    # "be" alone has a past by person ("was", "were"): a class of its own, so that a regular verb
    # asked for the past with a person still finds its one past form.
    "en_be": 24,
}
CONFIDENCE = {"core": 1.6, "names": 1.6, "freedict": 1.0, "bgoffice": 0.8, "apertium": 0.6,
              "wordnet": 0.4, "prefixed": 0.4, "partner": 0.1}
# The prefixes that make a Bulgarian perfective verb of an imperfective one ("ям" → "изям"),
# longest first.
VERB_PREFIXES = ["пред", "въз", "над", "под", "раз", "про", "пре", "при", "из", "за", "на", "по",
                 "от", "до", "об", "с", "у", "в", "о"]
PREFIXED_TRANSLATIONS = 2
# How a perfective made by a suffix ("съглася", "хвърля", "реша", "стана") has its imperfective
# partner ("съгласявам", "хвърлям", "решавам", "ставам"): the letters it drops and the ending the
# partner adds, tried in this order.
PARTNER_SUFFIXES = [("я", "явам"), ("я", "ям"), ("ея", "явам"), ("а", "авам"), ("на", "вам"),
                    ("на", "ам"), ("а", "ам"), ("я", "вам"), ("ея", "ям")]
APERTIUM_POS = {"n": "noun", "adj": "adj", "vblex": "verb", "adv": "adv", "np": "name",
                "pr": "prep", "cnjcoo": "conj", "cnjsub": "conj", "prn": "pron", "num": "numeral"}
# The category a component of a multi-word entry is taken as when it has several.
CATEGORY_PREFERENCE = ["noun", "adj", "verb", "adv", "pron", "prep", "conj", "particle", "numeral",
                       "name", "det", "article", "aux", "interj", "ordinal", "abbr", "punct"]
POS_FREQUENCY_BONUS = 0.3
SENSE_FREQUENCY_BONUS = 0.2
# FreeDict numbers a word's senses in no order of frequency ("remember" opens with "remember me
# to her", "hear" with "learn"), so its sense number counts only a little: WordNet's sense counts
# and the dictionaries' agreement order the senses.
SENSE_STEP = 0.03
CONSENSUS_BONUS = 0.15  # per further sense or source that gives the same translation
CONSENSUS_CAP = 3
FREQUENCY_BONUS = 0.12  # per tenfold of an English word's WordNet count, for Bulgarian sources
FREQUENCY_CAP = 0.4
MASS_MIN_USES = 15
MASS_SHARE = 0.045
PIVOT_LANGUAGES = 2  # how many other languages must confirm a translation for it to count
SET_PHRASE_BONUS = 1.0  # what a set phrase of our own list is worth over its words one by one
READ_SENSE_STEP = 0.03  # per English sense number, for a Bulgarian line read as the source
NAME_READ_BACK = 0.9
NAME_EQUIVALENT_LIKENESS = 0.5  # a dictionary's name this like our spelling is the same name
# The closed classes: a name spelt like one of their words ("не", "като", "си") never reads back.
CLOSED_CLASSES = {"pron", "conj", "prep", "particle", "det", "numeral", "interj", "adv",
                  "article", "aux"}
MAX_WORDS = 7          # the longest lexical span the engine builds
MAX_ENTRY_TEXT = 120   # the store finds an entry by its words only within its first 128 characters
MAX_ENDING_BYTES = 40  # an ending is kept as 80 hexadecimal digits
# The tokenizer cuts "don't" into "don", "'" and "t", so the apostrophe is a word of its own in
# the entries of contractions ("don ' t").
TOKEN = re.compile(r"[a-zàáâãäçèéêëìíîïñòóôõöùúûüßığşēа-я]+|-|'")
# The Latin letters the tokenizer reads as letters ("apéritif", "akçe").
_LATIN = "a-zàáâãäçèéêëìíîïñòóôõöùúûüßığşē"
ENGLISH_TEXT = re.compile(r"^(?:[%s]+|')(?:[ -](?:[%s]+|'))*$" % (_LATIN, _LATIN))
BULGARIAN_TEXT = re.compile(r"^[а-я]+(?:[ -][а-я]+)*$")
FIRST_WORD_ID = 1

Word = namedtuple("Word", "lang form category klass lexical forms source")


def word_class(lang, pos, lexical):
    if lang == "en":
        return {"noun": "en_noun", "name": "en_noun", "verb": "en_verb", "adj": "en_adj",
                "adv": "en_adj", "pron": "en_pron"}.get(pos, "-")
    if pos in ("noun", "name"):
        for g, k in (("pl_only", "bg_n_pl"), ("masc", "bg_n_masc"), ("fem", "bg_n_fem"),
                     ("neut", "bg_n_neut")):
            if g in lexical:
                return k
        return "bg_n_masc"
    if pos in ("adj", "ordinal"):
        return "bg_adj"
    if pos == "verb":
        return "bg_verb_perf" if "perf" in lexical else "bg_verb_imperf" if "imperf" in lexical else "bg_verb"
    return "-"


def with_full_article(forms):
    """Only a masculine singular has a full article of its own ("столът" beside "стола"); every
    other article form serves as the full one too, so that a subject asks for "full_art" alike."""
    tags = {k for _, k in forms}
    extra = []
    for f, k in forms:
        if "art" in k and "full_art" not in k:
            full = k + ("full_art",)
            if not any(set(full) <= set(t) for t in tags):
                extra.append((f, full))
    return forms + extra


def with_plural_of_every_gender(forms):
    """A Bulgarian plural has one form for all genders ("моите", "старите"). The inflexion that
    fits most of the values asked wins, and a phrase asks for its noun's gender too, so a plural
    form is also given under each gender: "моите" is "fem.pl.art" as well as "pl.art"."""
    extra = []
    for f, k in forms:
        if "pl" in k and not {"masc", "fem", "neut"} & set(k):
            extra += [(f, (g,) + k) for g in ("masc", "fem", "neut")]
    return forms + extra


def with_masculine_default(forms):
    """Where a phrase names no gender ("I have seen" → "виждал съм"), Bulgarian uses the
    masculine: a masculine form is also given without its gender."""
    tags = {k for _, k in forms}
    extra = []
    for f, k in forms:
        if "masc" in k:
            plain = tuple(v for v in k if v != "masc")
            if plain and plain not in tags:
                tags.add(plain)
                extra.append((f, plain))
    return forms + extra


def common_prefix(words):
    first = min(words)
    last = max(words)
    n = 0
    while n < len(first) and n < len(last) and first[n] == last[n]:
        n += 1
    return first[:n]


def tokens(text):
    return TOKEN.findall(text)



# The groups in which a single-word entry of a language and kind agrees with its context.
SINGLE_WORD_AGREEMENT = {
    ("bg", "noun"): "number definiteness articleform",
    ("bg", "name"): "number definiteness articleform lettercase",
    ("bg", "adj"): "gender number definiteness articleform",
    ("bg", "verb"): "verbform person number gender",
    ("bg", "pron"): "gender number case pronform definiteness articleform",
    ("bg", "det"): "gender number definiteness articleform",
    ("en", "noun"): "number",
    ("en", "name"): "number lettercase",
    ("en", "adj"): "degree",
    ("en", "verb"): "verbform person number",
    # "was" as the auxiliary of "was reading" must say it is a past.
    ("en", "aux"): "verbform person number",
    ("en", "pron"): "case number",
}

class Build:
    def __init__(self, paths, data_dir, log=print):
        self.paths = paths
        self.data_dir = data_dir
        self.log = log
        self.words = {}            # (lang, form, category) -> Word, in insertion order
        self.forms_of = {}         # lang -> {form: [(word key, inflexion key)]}
        self.translations = []     # dictionaries.Translation
        self.counts = {}
        self.apertium_bg = {}
        self.hunspell_bg = {}
        self.added_unknown = Counter()
        self.core_attrs = {}       # ("en", english, pos) or ("bg", english, pos, bulgarian) -> values
        self.core_kind = {}        # (english, pos, bulgarian) -> the translation's own category
        self.core_bare = []        # (english, pos) of core entries that Bulgarian leaves unsaid
        self.core_bg_bare = []     # (bulgarian, pos, values) of those that English leaves unsaid
        self.core_one_way = set()  # (english, pos, bulgarian) of translations into Bulgarian only

    # ---------------------------------------------------------------- reading

    def read_all(self):
        self.read_bulgarian()
        self.read_english()
        self.read_hand_paradigms()
        self.read_translations()
        self.read_wordnet()
        self.read_pivots()
        self.read_mass_nouns()
        self.read_names()
        self.read_prefixed_verbs()
        self.index_forms()

    def _dump(self, key):
        return apertium.dump(getattr(self.paths, key))

    def read_bulgarian(self):
        pairs = list(apertium.expand(self._dump("apertium_bul")))
        self.apertium_bg = bg_morph.read_apertium(pairs)
        self.log("apertium: %d Bulgarian paradigms" % len(self.apertium_bg))
        with open(self.paths.hunspell_aff, encoding="utf-8") as f:
            affixes = hunspell.read_affixes(f)
        with open(self.paths.hunspell_dic, encoding="utf-8") as f:
            dictionary = hunspell.read_dictionary(f)
        with open(self.paths.mythes, encoding="utf-8") as f:
            self.thesaurus = dictionaries.read_thesaurus_pos(f)
        tags = bg_morph.RuleTags()
        tags.learn(affixes, dictionary, self.apertium_bg)
        self.hunspell_bg = bg_morph.hunspell_paradigms(affixes, dictionary, tags, self.apertium_bg,
                                                       self.thesaurus)
        equal, total = bg_morph.agreement(self.hunspell_bg, self.apertium_bg)
        self.counts["hunspell_forms_agreeing_with_apertium"] = equal
        self.counts["hunspell_forms_compared_with_apertium"] = total
        self.log("hunspell: %d paradigms; %d of %d of Apertium's forms reproduced" %
                 (len(self.hunspell_bg), equal, total))

        # Hunspell's paradigms, completed with the forms Apertium has and they lack; then the
        # lemmas only Apertium knows.
        for key, hp in sorted(self.hunspell_bg.items()):
            ap = self.apertium_bg.get(key)
            forms = list(hp.forms)
            lexical = hp.lexical
            source = "hunspell"
            if ap is not None:
                have = {k for _, k in forms}
                forms += [(f, k) for f, k in ap.forms if k not in have]
                lexical = ap.lexical
                source = "hunspell+apertium"
            self.add_word("bg", hp.lemma, hp.pos, word_class("bg", hp.pos, lexical), lexical, forms, source)
        for key, ap in sorted(self.apertium_bg.items()):
            if key not in self.hunspell_bg:
                self.add_word("bg", ap.lemma, ap.pos, word_class("bg", ap.pos, ap.lexical), ap.lexical,
                              ap.forms, "apertium")
        # Words hunspell lists without affixes: names (capitalised) and the uninflected words
        # whose part of speech the thesaurus gives.
        for word, flags in dictionary:
            if flags:
                continue
            lower = word.lower()
            if not bg_morph.CYRILLIC_WORD.match(lower):
                continue
            if word[:1].isupper():
                gender = bg_morph.guess_gender(lower)
                self.add_word("bg", lower, "name", word_class("bg", "name", (gender,)), (gender,), [], "hunspell")
            elif lower in self.thesaurus and not self.has_form("bg", lower):
                self.add_word("bg", lower, self.thesaurus[lower], "-", (), [], "hunspell")

    def read_english(self):
        pairs = list(apertium.expand(self._dump("apertium_eng")))
        known = en_morph.read_apertium(pairs)
        exceptions = {}
        lemmas = []
        wn = self.paths.wordnet
        for pos in ("noun", "verb", "adj", "adv"):
            with open(os.path.join(wn, "index." + pos), encoding="utf-8") as f:
                lemmas += [(l, pos) for l in en_morph.read_index(f)]
            with open(os.path.join(wn, pos + ".exc"), encoding="utf-8") as f:
                exceptions[pos] = en_morph.read_exceptions(f)
        lemmas += sorted(k for k in known if k[1] in ("noun", "verb", "adj", "adv"))
        for lemma, pos in lemmas:
            if ("en", lemma, pos) in self.words:
                continue
            p = en_morph.paradigm(lemma, pos, known.get((lemma, pos)), exceptions[pos].get(lemma, ()))
            klass = word_class("en", pos, ())
            if pos in ("adj", "adv") and not p.forms:
                klass = "-"
            self.add_word("en", lemma, pos, klass, (), p.forms, p.source)
        self.en_exceptions = exceptions
        self.en_known = known
        self.log("english: %d words" % sum(1 for k in self.words if k[0] == "en"))

    def read_hand_paradigms(self):
        path = os.path.join(self.data_dir, "lexicon", "paradigms.tsv")
        with open(path, encoding="utf-8") as f:
            for n, line in enumerate(f, 1):
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                fields = line.rstrip("\n").split("\t")
                if len(fields) < 5:
                    raise SystemExit("%s:%d: expected language, form, category, class, values" % (path, n))
                lang, form, category, klass, lexical = fields[:5]
                if klass not in CLASSES:
                    raise SystemExit("%s:%d: unknown class %r" % (path, n, klass))
                forms = []
                for item in fields[5:]:
                    f_, _, values = item.rpartition(":")
                    if not f_ or not values:
                        raise SystemExit("%s:%d: expected form:values, not %r" % (path, n, item))
                    forms.append((f_, bg_morph.make_key(values.split("."))))
                lexical = tuple(v for v in lexical.split() if v != "-")
                self.add_word(lang, form, category, klass, lexical, forms, "hand", replace=True)

    def read_translations(self):
        with open(self.paths.freedict_index, encoding="utf-8") as f:
            index = f.read().split("\n")
        with gzip.open(self.paths.freedict_dict) as f:
            text = f.read()
        out = []
        out += self.read_core()
        out += dictionaries.read_freedict(index, text)
        with open(self.paths.bgoffice, "rb") as f:
            out += dictionaries.read_bgoffice(f.read())
        out += self.read_apertium_pairs()
        self.translations = out
        self.log("translations: %d" % len(out))

    def read_names(self):
        """Names of people and places the dictionaries lack, spelt in Bulgarian letters."""
        have = {t.english.strip().lower() for t in self.translations
                if t.pos == "name" or t.source == "core"}
        have |= {form for (lang, form, _), w in self.words.items() if lang == "en" and w.source == "hand"}

        def common(word):
            return word in have or sum(self.wn_counts.get((word, p), 0)
                                       for p in ("noun", "verb", "adj", "adv")) >= names.COMMON_COUNT

        with open(self.paths.wamerican, encoding="utf-8", errors="replace") as f:
            text = f.read()
        found = names.read_names(text, common)
        for english, bulgarian in found:
            self.translations.append(dictionaries.Translation(english, "name", 0, 0, bulgarian, "names", ""))
        # A person's name is spelt, not translated: where a dictionary gives a Bulgarian name of
        # its own first ("John" → "Иван", "Johnson" → "Иванов", "Smith" → "Ковачев"), our
        # spelling comes first when the dictionary has it too ("Джон", "Смит") or when its first
        # translation is a Bulgarian surname that the English one is not.
        dictionary_names = defaultdict(list)
        for t in self.translations:
            if t.pos == "name" and t.source == "freedict":
                dictionary_names[t.english.strip()].append(t.bulgarian.strip().lower())
        respelt = 0
        for english, bulgarian in names.read_names(text, lambda word: False):
            given = dictionary_names.get(english)
            if not given or given[0] == bulgarian:
                continue
            # A place keeps its Bulgarian name ("Paris" → "Париж", not the prince "Парис"): it
            # is close to the spelling, where a person's equivalent ("Иван" for "Джон") is not.
            surname = (names.is_bulgarian_surname(given[0]) and
                       not names.is_bulgarian_surname(names.latin_to_cyrillic_ending(english)))
            unlike = difflib.SequenceMatcher(None, given[0], bulgarian).ratio() < NAME_EQUIVALENT_LIKENESS
            if surname or (unlike and bulgarian in given):
                self.translations.append(dictionaries.Translation(english, "name", 0, 0, bulgarian, "names", ""))
                respelt += 1
        self.counts["dictionary_names_respelt"] = respelt
        # Bulgarian names (hunspell's capitalised words) that nothing translates, in the official
        # Latin transliteration; none that would be a common English word.
        translated = {t.bulgarian.strip().lower() for t in self.translations if t.pos == "name"}
        english_names = have | {e.lower() for e, _ in found}
        transliterated = 0
        for (lang, form, category), w in list(self.words.items()):
            if lang != "bg" or category != "name" or w.source != "hunspell" or form in translated:
                continue
            latin = names.latin_spelling(form)
            if not latin or latin in english_names or common(latin):
                continue
            self.translations.append(dictionaries.Translation(latin.capitalize(), "name", 0, 0, form,
                                                              "names", ""))
            transliterated += 1
        self.log("names: %d; %d respelt; %d Bulgarian names transliterated" %
                 (len(found), respelt, transliterated))

    def read_prefixed_verbs(self):
        """A Bulgarian verb no dictionary translates is mostly the perfective of a verb that one
        does. One made by a suffix ("съглася" of "съгласявам", "хвърля" of "хвърлям") takes its
        imperfective partner's first English translations; one that is a prefix and a translated
        verb ("изям", "изпия") takes that verb's, with the lowest confidence."""
        english_of = defaultdict(list)
        for t in self.translations:
            if t.pos == "verb" and t.source in ("core", "freedict", "bgoffice", "apertium"):
                bulgarian = t.bulgarian.strip().lower()
                if " " not in bulgarian:
                    english_of[bulgarian].append((-CONFIDENCE[t.source], t.sense, t.rank, t.english))

        def first_translations(verb):
            # The commonest English verbs first: "хвърлям" is "throw" before "fling".
            seen = []
            for *_, english in sorted((c - self.english_frequency(e, "verb") + READ_SENSE_STEP * sense,
                                       rank, e) for c, sense, rank, e in english_of[verb]):
                if english.lower() not in seen and "'" not in english:
                    seen.append(english.lower())
            return seen[:PREFIXED_TRANSLATIONS]

        given = []
        untranslated = [(form, w) for (lang, form, category), w in self.words.items()
                        if lang == "bg" and category == "verb" and w.forms and form not in english_of
                        and "imperf" not in w.lexical]
        for form, w in untranslated:
            for drop, ending in PARTNER_SUFFIXES:
                partner = form[:-len(drop)] + ending
                if not form.endswith(drop) or partner not in english_of:
                    continue
                pw = self.words.get(("bg", partner, "verb"))
                if pw is None or "perf" in pw.lexical:
                    continue
                given.append((form, first_translations(partner)))
                break
        # The perfectives count as translated from here on: a prefix before one ("разсъглася")
        # is no verb of its own.
        for form, translations in given:
            for rank, english in enumerate(translations):
                self.translations.append(
                    dictionaries.Translation(english, "verb", 0, rank, form, "partner", ""))
                english_of[form].append((-CONFIDENCE["partner"], 0, rank, english))
        self.counts["perfectives_given_their_partner"] = len(given)
        self.log("perfectives given their partner's translations: %d" % len(given))
        added = 0
        for (lang, form, category), w in list(self.words.items()):
            if lang != "bg" or category != "verb" or not w.forms or form in english_of:
                continue
            for prefix in VERB_PREFIXES:
                base = form[len(prefix):]
                if form.startswith(prefix) and len(base) >= 2 and base in english_of:
                    for rank, english in enumerate(first_translations(base)):
                        self.translations.append(
                            dictionaries.Translation(english, "verb", 0, rank, form, "prefixed", ""))
                    added += 1
                    break
        self.counts["prefixed_verbs_translated"] = added
        self.log("prefixed verbs: %d" % added)

    def read_core(self):
        """Our own entries. A category may carry the English entry's values ("pron@p1 sg"), a
        translation its own ("вие@pl"; by default it takes the English ones) and its own category
        ("мога:verb" for the auxiliary "can"). A lone "-" in place of the translations is an
        English word that Bulgarian leaves unsaid (the articles); "-" in place of the English, a
        Bulgarian one that English leaves unsaid (the question particle "ли"). A headword written
        ">don ' t" translates one way only: its Bulgarian lines are never read as its source; a
        translation written ">нямам" is one way on its own."""
        path = os.path.join(self.data_dir, "lexicon", "core.tsv")
        out = []
        with open(path, encoding="utf-8") as f:
            for line in f:
                if not line.strip() or line.startswith("#"):
                    continue
                fields = line.rstrip("\n").split("\t")
                english = fields[0]
                one_way = english.startswith(">")
                english = english.lstrip(">")
                pos, _, en_values = fields[1].partition("@")
                if english == "-":
                    for item in fields[2:]:
                        self.core_bg_bare.append((item, pos, en_values.split()))
                    continue
                self.core_attrs[("en", english, pos)] = en_values.split()
                if fields[2:] == ["-"]:
                    self.core_bare.append((english, pos))
                    continue
                for r, item in enumerate(fields[2:]):
                    bg, at, values = item.partition("@")
                    bg, _, kind = bg.partition(":")
                    if one_way or bg.startswith(">"):
                        bg = bg.lstrip(">")
                        self.core_one_way.add((english, pos, bg))
                    self.core_attrs[("bg", english, pos, bg)] = values.split() if at else en_values.split()
                    if kind:
                        self.core_kind[(english, pos, bg)] = kind
                    out.append(dictionaries.Translation(english, pos, 0, r, bg, "core", ""))
        return out

    def read_apertium_pairs(self):
        queries = set()
        for key in ("apertium_mkd_bul", "apertium_mkd_eng"):
            queries.update(apertium.lemma_queries(apertium.expand(self._dump(key))))
        queries = sorted(queries)
        to_bg = apertium.bilingual_lookup(self.paths.apertium_mkd_bul_bil, queries)
        to_en = apertium.bilingual_lookup(self.paths.apertium_mkd_eng_bil, queries)
        rank = Counter()
        out = []
        for bg, en, tag in apertium.join_bilinguals(to_bg, to_en):
            pos = APERTIUM_POS.get(tag)
            if pos is None:
                continue
            bg = bg_morph.LEMMA_OF_APERTIUM.get((bg, tag), bg.lower())
            out.append(dictionaries.Translation(en, pos, 0, rank[(en, pos)], bg, "apertium"))
            rank[(en, pos)] += 1
        self.counts["apertium_pairs"] = len(out)
        return out

    def read_mass_nouns(self):
        """English nouns that WordNet's glosses, a corpus of definitions, seldom put after "a" or
        "an": fewer than MASS_SHARE of their uses among at least MASS_MIN_USES ("water", "music",
        "advice"; not "cat" or "book")."""
        indefinite, uses = Counter(), Counter()
        for s in self.synsets.values():
            words = re.findall(r"[a-z]+", s.gloss.lower())
            for i, w in enumerate(words):
                uses[w] += 1
                if i and words[i - 1] in ("a", "an"):
                    indefinite[w] += 1
        self.mass_nouns = {w for w, n in uses.items() if n >= MASS_MIN_USES and
                           indefinite[w] < MASS_SHARE * n and ("en", w, "noun") in self.words}
        self.counts["english_mass_nouns"] = len(self.mass_nouns)
        self.log("mass nouns: %d" % len(self.mass_nouns))

    def read_pivots(self):
        """{language: {English word: {Bulgarian word}}} through FreeDict's other dictionaries."""
        self.pivots = {}
        for lang in dictionaries.PIVOT_LANGUAGES:
            texts = []
            for pair in ("eng_" + lang, lang + "_bul"):
                with open(getattr(self.paths, "freedict_%s_index" % pair), encoding="utf-8") as f:
                    texts.append(f.read().split("\n"))
                with gzip.open(getattr(self.paths, "freedict_%s_dict" % pair)) as f:
                    texts.append(f.read())
            self.pivots[lang] = dictionaries.read_pivot(*texts)
        self.log("pivots: %s" % ", ".join("%s %d" % (l, len(p)) for l, p in self.pivots.items()))

    def read_wordnet(self):
        wn = self.paths.wordnet
        self.synsets = {}
        self.wn_index = {}
        for pos, letter in (("noun", "n"), ("verb", "v"), ("adj", "a"), ("adv", "r")):
            with open(os.path.join(wn, "data." + pos), encoding="utf-8") as f:
                for offset, s in dictionaries.read_wordnet_data(f, letter).items():
                    self.synsets[(letter, offset)] = s
            with open(os.path.join(wn, "index." + pos), encoding="utf-8") as f:
                self.wn_index[letter] = dictionaries.read_wordnet_index(f)
        with open(os.path.join(wn, "cntlist.rev"), encoding="utf-8") as f:
            lines = f.read().split("\n")
        self.wn_counts = dictionaries.read_wordnet_counts(lines)
        self.wn_sense_counts = dictionaries.read_wordnet_sense_counts(lines)

    # ---------------------------------------------------------------- words

    def add_word(self, lang, form, category, klass, lexical, forms, source, replace=False):
        key = (lang, form, category)
        if key in self.words and not replace:
            return self.words[key]
        w = Word(lang, form, category, klass, tuple(lexical), list(forms), source)
        self.words[key] = w
        return w

    def has_form(self, lang, form):
        return any((lang, form, c) in self.words for c in CATEGORY_PREFERENCE)

    def index_forms(self):
        for lang in ("en", "bg"):
            self.forms_of[lang] = defaultdict(list)
        for key, w in self.words.items():
            self.forms_of[w.lang][w.form].append((key, ()))
            for f, k in w.forms:
                self.forms_of[w.lang][f].append((key, k))

    def find_word(self, lang, form, category=None):
        """The word key for a dictionary form, preferring the category given, then our own
        hand-made words (the function words), then the usual parts of speech."""
        if category and (lang, form, category) in self.words:
            return (lang, form, category)
        found = [(lang, form, c) for c in CATEGORY_PREFERENCE if (lang, form, c) in self.words]
        for key in found:
            if self.words[key].source == "hand":
                return key
        return found[0] if found else None

    def analyse(self, lang, token):
        """(word key, values) of a token inside a multi-word entry: the word itself if it is a
        dictionary form, else the first word that has it as a form."""
        direct = self.find_word(lang, token)
        if direct:
            return direct, ()
        candidates = self.forms_of[lang].get(token, ())
        rank = {c: i for i, c in enumerate(CATEGORY_PREFERENCE)}
        # The plain reading before the marked ones: "мрака" is the short article form before
        # the count form, and a vocative comes last.
        marked = {"count", "voc", "personal_num"}
        for key, values in sorted(candidates, key=lambda kv: (self.words[kv[0]].source != "hand",
                                                              rank.get(kv[0][2], 99),
                                                              bool(marked & set(kv[1])), len(kv[1]))):
            return key, values
        return None, ()

    def ensure_word(self, lang, form, category):
        """A word for a form that a dictionary entry needs; made when the morphology lacks it."""
        key = self.find_word(lang, form, category)
        if key and key[2] == category:
            return key
        if lang == "en" and category in ("noun", "verb"):
            p = en_morph.paradigm(form, category, self.en_known.get((form, category)),
                                  self.en_exceptions[category].get(form, ()))
            w = self.add_word("en", form, category, word_class("en", category, ()), (), p.forms, "rules")
        else:
            w = self.add_word(lang, form, category, "-", (), [], "entry")
            self.added_unknown[lang] += 1
        self.forms_of[lang][form].append(((lang, form, category), ()))
        for f, k in w.forms:
            self.forms_of[lang][f].append(((lang, form, category), k))
        return (lang, form, category)

    # ---------------------------------------------------------------- entries

    def build_entries(self):
        """[(glid concept, English sense, [Bulgarian translations])] in a fixed order."""
        senses = defaultdict(list)
        order = []
        seen_bg = defaultdict(set)
        self.name_capitals = {}
        for t in self.translations:
            english = t.english.strip().lower()
            bulgarian = t.bulgarian.strip().lower()
            if not ENGLISH_TEXT.match(english) or not BULGARIAN_TEXT.match(bulgarian):
                continue
            if t.pos == "name":
                for lang, text in (("en", t.english.strip()), ("bg", t.bulgarian.strip())):
                    words = [w for w in re.split(r"[ -]", text) if w]
                    if len(words) > 1:
                        self.name_capitals.setdefault((lang, text.lower()), tuple(
                            i for i, w in enumerate(words) if w[:1].isupper()))
            if len(tokens(english)) > MAX_WORDS or len(tokens(bulgarian)) > MAX_WORDS:
                continue
            key = (english, t.pos, t.source, t.sense)
            if t.source in ("apertium", "bgoffice") and bulgarian in seen_bg[(english, t.pos)]:
                continue  # a lower-confidence repeat of a translation we already have
            if key not in senses:
                order.append(key)
            if all(b != bulgarian for b, _ in senses[key]):
                senses[key].append((bulgarian, t.gloss))
            seen_bg[(english, t.pos)].add(bulgarian)
        return [(k, senses[k]) for k in order]

    def word_refs(self, lang, text, kind):
        """The words of an entry as the compiler names them, their values, and the template's
        agreement groups; None when the entry cannot be built."""
        toks = [t for t in tokens(text) if t != "-"]
        if not toks:
            return None
        parts = []
        if len(toks) == 1:
            key = self.ensure_word(lang, toks[0], kind)
            parts.append((key, ()))
        else:
            for i, t in enumerate(toks):
                # An English verb entry is a verb and its particles ("give up", "look for"): the
                # words are read so, not as the noun "give" and the adjective "up".
                key = None
                if lang == "en" and kind == "verb":
                    for c in (("verb",) if i == 0 else ("adv", "prep", "particle")):
                        if (lang, t, c) in self.words:
                            key, values = (lang, t, c), ()
                            break
                if key is None:
                    key, values = self.analyse(lang, t)
                if key is None:
                    key = self.ensure_word(lang, t, self.thesaurus.get(t, kind) if lang == "bg" else kind)
                parts.append((key, values))
        return parts

    def agreement(self, lang, kind, parts):
        """Per word, the attribute groups in which it takes its values from the phrase: in a noun
        phrase the adjectives and the head noun agree in number (and the adjectives in gender),
        and in Bulgarian the first word carries the article; in a verb phrase the verb agrees."""
        n = len(parts)
        groups = [[] for _ in range(n)]
        cats = [p[0][2] for p in parts]
        if n < 2:
            return groups
        if kind in ("noun", "name"):
            if "noun" in cats:
                head = cats.index("noun") if lang == "bg" else _last_noun_before_prep(cats)
            else:
                head = n - 1
            for i in range(head):
                if cats[i] in ("adj", "ordinal", "numeral", "pron") and lang == "bg":
                    groups[i] += ["gender", "number"]
            groups[head].append("number")
            if lang == "bg":
                groups[0] += ["definiteness", "articleform"]
        elif kind == "verb" and cats[0] == "verb":
            groups[0] += ["verbform", "person", "number"]
            if lang == "bg":
                groups[0] += ["gender"]
        return groups

    def write_sources(self, source_dir):
        entries = self.build_entries()
        cols = []          # source lines of collocations.tsv
        templates = {}     # agreement lists -> template name
        relations = []
        glids_both = 0
        en_with_bg = set()
        multiword = 0
        refs_per_word = Counter()

        def word_name(key):
            lang, form, category = key
            homographs = sum(1 for c in CATEGORY_PREFERENCE if (lang, form, c) in self.words)
            return form if homographs == 1 else form + ":" + category

        def entry(ref, lang, kind, text, concept, weight, pair, primary, extra=(), values=(),
                  word_values=(), scale_phrase=True):
            nonlocal multiword
            parts = self.word_refs(lang, text, kind)
            if parts is None:
                return None
            # A dictionary's verbal or adverbial expression of several words ("give up", "в
            # крайна сметка") means something its words do not: it is worth its words one by one
            # and a bonus, as a set phrase of our own list is, so that it outweighs the same words
            # read by the rules. So is a name of several words ("United States") and a noun made
            # of nouns ("alarm clock"); a noun expression with an adjective ("old man") is mostly
            # the adjective and its noun, which the grammar reads as well. Our own entries are
            # weighed already.
            if (len(parts) > 1 and weight > 0.05 and scale_phrase and
                    (kind not in ("noun", "name") or kind == "name" or
                     not any((lang, k[1], c) in self.words for k, _ in parts[:-1]
                             for c in ("adj", "ordinal")))):
                # A name's words, capitalised, are the name whatever else they are: they are
                # worth what the words of our own set phrases are.
                per_word = max(weight, CONFIDENCE["core"]) if kind == "name" else weight
                weight = per_word * len(parts) + SET_PHRASE_BONUS
            # The words are named when the file is written: a homograph made by a later entry
            # changes how an earlier one must name its word.
            fields = ["col", ref, lang, kind, [k for k, _ in parts], concept,
                      "%.3f" % weight, "%.3f" % (pair + 0.0)]
            if primary:
                fields.append("primary")
            head = parts[0][0]
            attrs = []
            if lang == "bg" and kind in ("noun", "name"):
                for k, _ in parts:
                    w = self.words[k]
                    if w.category in ("noun", "name"):
                        attrs += [v for v in w.lexical if v in ("masc", "fem", "neut")][:1]
                        break
            if lang == "bg" and kind == "verb" and self.words[head].category == "verb":
                attrs += [v for v in self.words[head].lexical if v in ("perf", "imperf")]
            if kind == "name":
                attrs.append("capital_first")
            # A hand-made word carries its lexical values (a pronoun's person and number) into
            # its entry, where the grammar sees them.
            if len(parts) == 1 and self.words[head].source == "hand":
                attrs += [v for v in self.words[head].lexical if v not in attrs]
            attrs += [v for v in values if v not in attrs]
            if attrs:
                fields.append("attrs=" + " ".join(attrs))
            if len(parts) > 1:
                multiword += 1
                # The words of a name keep their capitals ("Ню Йорк", "Близкия изток").
                capitals = self.name_capitals.get((lang, text), ()) if kind == "name" else ()
                parts = [(k, tuple(v) + (("capital_first",) if i in capitals else ()))
                         for i, (k, v) in enumerate(parts)]
                values = ["-" if not v else " ".join(v) for _, v in parts]
                if any(v != "-" for v in values):
                    fields.append("wattrs=" + "/".join(values))
                groups = self.agreement(lang, kind, parts)
                if any(groups):
                    item = tuple(" ".join(g) if g else "-" for g in groups)
                    name = templates.setdefault(item, "t%d" % (len(templates) + 1))
                    fields.append("template=" + name)
            elif word_values:
                # Values the word itself must have to be read as this entry.
                fields.append("wattrs=" + " ".join(word_values))
            if len(parts) == 1 and (lang, kind) in SINGLE_WORD_AGREEMENT:
                # A single word takes the values of its phrase in these groups when it is
                # generated, so that a translation inflects as the grammar asks.
                item = (SINGLE_WORD_AGREEMENT[(lang, kind)],)
                name = templates.setdefault(item, "t%d" % (len(templates) + 1))
                fields.append("template=" + name)
            fields += list(extra)
            # What the entry takes in the store: its UTF-8 text, the word ids, the values as
            # numbers and the translations' ids, with their separators.
            size = (len(text.encode("utf-8")) + 8 * len(parts) + 4 * (len(attrs) + len(word_values)) +
                    sum(4 * len(v) + 2 for _, v in parts) + 8 * sum(len(e.split()) for e in extra) + 12)
            if size > MAX_ENTRY_TEXT:
                return None
            for k, _ in parts:
                refs_per_word[k] += 1
            return fields

        n = 0
        synonym_sources = []
        synonym_done = set()
        synonyms_added = set()
        translated = {(e, p) for (e, p, _, _), _ in entries}
        # How many senses and sources give a translation of a word: the translation that several
        # dictionaries or senses agree on is the common one ("old" → "стар" over "износен").
        # Apertium's dictionaries put the usual translation first, so their first one counts twice.
        givers = defaultdict(set)
        for t in self.translations:
            key = (t.english.strip().lower(), t.pos, t.bulgarian.strip().lower())
            givers[key].add((t.source, t.sense))
            if t.source == "apertium" and t.rank == 0:
                givers[key].add(("apertium-first", 0))
        consensus = Counter({key: min(len(v) - 1, CONSENSUS_CAP) for key, v in givers.items()})
        # A translation whose Bulgarian word, read back, is best read as this English word has
        # one supporter more: the pair that both directions choose is the neutral one ("hear" →
        # "чувам", which reads back as "hear", before "узнавам", which reads back as "learn").
        support = Counter(consensus)
        for key in self.reverse_best(givers, consensus):
            support[key] += 1
        # A translation that the English word also reaches through at least PIVOT_LANGUAGES of
        # FreeDict's other languages has one supporter more ("meter" → "метър" through German,
        # Polish, Finnish and Greek, not "брояч"). It orders the translations into Bulgarian only:
        # which English word a Bulgarian one is read as stays with the English dictionaries.
        for key in givers:
            english, _, bulgarian = key
            reached = sum(1 for pivot in self.pivots.values() if bulgarian in pivot.get(english, ()))
            if reached >= PIVOT_LANGUAGES:
                support[key] += 1
        # Counted against the best-supported translation of the same word and part of speech, so
        # that the bonus orders translations and never makes one part of speech outweigh another.
        best_support = Counter()
        for (english, pos, _), n in support.items():
            best_support[(english, pos)] = max(best_support[(english, pos)], n)
        for (english, pos, source, sense), translations in entries:
            n += 1
            concept = "s%d" % n
            # Of the parts of speech of a word, the one WordNet's corpus meets most often counts
            # most ("house" the noun before "house" the verb).
            # Our own entries are weighed by hand: the same weight for every reading of a word,
            # so that the grammar decides between "be" the verb and "be" the auxiliary.
            conf = CONFIDENCE[source]
            if source != "core":
                conf += POS_FREQUENCY_BONUS * self.pos_share(english, pos)
            # Within a part of speech, the sense whose WordNet synset the corpus meets most.
            synset = self.map_sense(english, pos, translations[0][1])
            if source != "core":
                conf += SENSE_FREQUENCY_BONUS * self.sense_share(english, pos, synset)
            # The translations of a sense in the order of their support, the dictionary's order
            # among equals; our own list keeps its order. A noun, adjective or verb that the
            # Bulgarian morphology does not know cannot take an article or an ending, and comes
            # after those it knows.
            if source != "core":
                def order(item):
                    bulgarian = item[1][0]
                    unknown = pos in ("noun", "adj", "verb") and not self.inflects("bg", bulgarian, pos)
                    return (unknown, -support[(english, pos, bulgarian)], item[0])
                translations = [t for _, t in sorted(enumerate(translations), key=order)]
            bg_lines = []
            for rank, (bulgarian, _) in enumerate(translations):
                # Read as the source, a Bulgarian line is worth more the commoner its English
                # headword is in WordNet's corpus ("виждам" is "see" before "behold") and the
                # more senses and sources give the pair. How the English word's own parts of
                # speech and senses share its uses says nothing about which English word a
                # Bulgarian one means: "живея" is a late sense of "live" but the only one of
                # "reside", and still "live". So the English sense number counts only a little.
                if source == "core":
                    weight = self.core_weight(bulgarian) - 0.05 * rank
                else:
                    weight = (CONFIDENCE[source] - READ_SENSE_STEP * sense - 0.05 * rank +
                              self.english_frequency(english, pos) +
                              CONSENSUS_BONUS * consensus[(english, pos, bulgarian)])
                if (english, pos, bulgarian) in self.core_one_way:
                    weight = 0.0
                # A spelling we made up for an English name reads back as any name does, where
                # the grammar sees a capital. One that is also a Bulgarian word ("том" the
                # volume, "мери" of "меря") is read as the name only where the word itself is
                # written with a capital, so that the lower-case word stays the word; one that
                # is a function word ("не", "си") is never read as the name.
                word_values = ()
                if source == "names":
                    homograph = self.name_homograph(bulgarian)
                    weight = 0.0 if homograph == "closed" else NAME_READ_BACK
                    if homograph == "content":
                        word_values = ("capital_first",)
                line = entry("b%d.%d" % (n, rank), "bg", self.core_kind.get((english, pos, bulgarian), pos),
                             bulgarian, concept, max(0.05, weight),
                             (0.0 if source == "core" else
                              CONSENSUS_BONUS * (support[(english, pos, bulgarian)] -
                                                 best_support[(english, pos)])) - 0.05 * rank,
                             rank == 0, values=self.core_attrs.get(("bg", english, pos, bulgarian), ()),
                             word_values=word_values, scale_phrase=source != "core")
                if line:
                    bg_lines.append(line)
            if not bg_lines:
                continue
            tr = [l[1] for l in bg_lines[:4]]
            en_values = tuple(self.core_attrs.get(("en", english, pos), ()))
            if pos == "noun" and english in self.mass_nouns:
                en_values += ("mass",)
            en_weight = (self.core_weight(english) if source == "core" else
                         max(0.1, conf - SENSE_STEP * sense))
            en_line = entry("e%d" % n, "en", pos, english, concept, en_weight, 0.0, True,
                            ["tr=" + " ".join(tr)] if len(english) <= 40 else [],
                            values=en_values,
                            scale_phrase=source != "core")
            if en_line is None:
                continue
            cols.append(en_line)
            cols += bg_lines
            glids_both += 1
            en_with_bg.add(english)
            if synset:
                relations.append(("rel", "ancestor", concept, "wn:%s:%s" % synset, "1"))
                if source in ("freedict", "core") and sense == 0:
                    synonym_sources.append((concept, english, pos, synset, [b for b, _ in translations]))

        # The words Bulgarian leaves unsaid: English entries without a meaning, which the grammar
        # reads (the article makes its noun phrase definite) and never translates on their own.
        for k, (english, pos) in enumerate(self.core_bare):
            line = entry("x%d" % (k + 1), "en", pos, english, "-", CONFIDENCE["core"], 0.0, False,
                         values=self.core_attrs.get(("en", english, pos), ()), scale_phrase=False)
            if line:
                cols.append(line)
        for k, (bulgarian, pos, values) in enumerate(self.core_bg_bare):
            line = entry("y%d" % (k + 1), "bg", pos, bulgarian, "-", CONFIDENCE["core"], 0.0, False,
                         values=values, scale_phrase=False)
            if line:
                cols.append(line)

        # Synonyms: a single-word member of a sense's WordNet synset that has no translation of its
        # own takes the sense's translations, with the lowest confidence. Members of one or two
        # letters are symbols and abbreviations ("A" of "angstrom", "m" of "metre"), and a word of
        # our own list keeps only the senses we gave it ("a" is the article).
        own_words = {k[1] for k in self.core_attrs if k[0] == "en"}
        for concept, english, pos, synset, translations in list(synonym_sources):
            s = self.synsets.get(synset)
            if s is None:
                continue
            for member in s.words:
                if member in en_with_bg or not ENGLISH_TEXT.match(member) or member in synonym_done:
                    continue
                if len(member) < 3 or member in own_words:
                    continue
                if (member, pos) in translated:
                    continue
                synonym_done.add(member)
                n += 1
                concept = "s%d" % n
                bg_lines = []
                for rank, bulgarian in enumerate(translations[:3]):
                    line = entry("b%d.%d" % (n, rank), "bg", pos, bulgarian, concept,
                                 max(0.05, CONFIDENCE["wordnet"] - 0.05 * rank),
                                 -0.05 * rank if rank else 0.0, rank == 0)
                    if line:
                        bg_lines.append(line)
                if not bg_lines:
                    continue
                en_line = entry("e%d" % n, "en", pos, member, concept, CONFIDENCE["wordnet"], 0.0, True,
                                ["tr=" + " ".join(l[1] for l in bg_lines)])
                if en_line is None:
                    continue
                cols.append(en_line)
                cols += bg_lines
                glids_both += 1
                synonyms_added.add(member)
                relations.append(("rel", "ancestor", concept, "wn:%s:%s" % synset, "1"))
        en_with_bg |= synonyms_added

        # The hypernym chains of every synset met, nearest first.
        linked = {r[3] for r in relations}
        queue = sorted(linked)
        while queue:
            name = queue.pop()
            _, letter, offset = name.split(":")
            s = self.synsets.get((letter, offset))
            if s and s.hypernyms:
                parent = "wn:%s:%s" % (letter, s.hypernyms[0])
                relations.append(("rel", "ancestor", name, parent, "1"))
                if parent not in linked:
                    linked.add(parent)
                    queue.append(parent)

        self.write_words(source_dir)
        with open(os.path.join(source_dir, "collocations.tsv"), "w", encoding="utf-8") as f:
            f.write("# Generated by data/import/lexicon_build.py from the open dictionaries.\n")
            for item, name in sorted(templates.items(), key=lambda x: int(x[1][1:])):
                f.write("\t".join(("template", name) + item) + "\n")
            for line in cols:
                line[4] = " ".join(word_name(k) for k in line[4])
                f.write("\t".join(line) + "\n")
        with open(os.path.join(source_dir, "relations.tsv"), "w", encoding="utf-8") as f:
            f.write("# Generated: the ancestors of the meanings, from WordNet's hypernyms.\n")
            f.write("kind\t0\tancestor\tsecond\n")
            for r in relations:
                f.write("\t".join(r) + "\n")
        self.counts.update({
            "english_headwords_with_bulgarian": len(en_with_bg),
            "english_headwords_from_wordnet_synonyms": len(synonyms_added),
            "meaning_groups_both_languages": glids_both,
            "collocations": len(cols),
            "multiword_entries": multiword,
            "ancestor_relations": len(relations),
            "words_added_for_entries_bg": self.added_unknown["bg"],
            "words_added_for_entries_en": self.added_unknown["en"],
        })

    def reverse_best(self, givers, consensus):
        """The (English, category, Bulgarian) pairs whose English word is the one the Bulgarian
        word is best read as, by the weights a Bulgarian line gets as the source."""
        best = {}
        for key, sources in givers.items():
            english, pos, bulgarian = key
            read = [CONFIDENCE[src] - READ_SENSE_STEP * sense for src, sense in sources
                    if src in CONFIDENCE and src not in ("core", "names")]
            if not read:
                continue
            score = max(read) + self.english_frequency(english, pos) + CONSENSUS_BONUS * consensus[key]
            if score > best.get((bulgarian, pos), (None, -1.0))[1]:
                best[(bulgarian, pos)] = (key, score)
        return [key for key, _ in best.values()]

    def core_weight(self, text):
        """The weight of one of our own entries. A set phrase of several words ("of course",
        "може би") is worth what its words are worth one by one and a bonus, so that it outweighs
        reading the same words by the rules ("of" and "course" as a prepositional phrase)."""
        n = len([t for t in tokens(text) if t != "-"])
        if n < 2:
            return CONFIDENCE["core"]
        return CONFIDENCE["core"] * n + SET_PHRASE_BONUS

    def name_homograph(self, bulgarian):
        """Whether a Bulgarian spelling is also a form of a word other than a name: "content"
        for a noun's, adjective's or verb's ("том", "мери"), "closed" for a function word's ("не",
        "като", "си"), None for neither."""
        categories = {key[2] for key, _ in self.forms_of["bg"].get(bulgarian, ())} - {"name"}
        if categories & CLOSED_CLASSES:
            return "closed"
        return "content" if categories else None

    def inflects(self, lang, text, pos):
        """Whether a one-word text is a word of that category with forms of its own."""
        if " " in text or "-" in text:
            return True
        w = self.words.get((lang, text, pos))
        return bool(w and w.forms)

    def english_frequency(self, english, pos):
        """FREQUENCY_BONUS per tenfold of the word's WordNet tag count in this part of speech (of
        all its parts of speech for the others), at most FREQUENCY_CAP."""
        count = self.wn_counts.get((english, pos), 0)
        if pos not in ("noun", "verb", "adj", "adv"):
            count = sum(self.wn_counts.get((english, p), 0) for p in ("noun", "verb", "adj", "adv"))
        return min(FREQUENCY_CAP, FREQUENCY_BONUS * math.log10(1 + count))

    def pos_share(self, english, pos):
        counts = {p: self.wn_counts.get((english, p), 0) for p in ("noun", "verb", "adj", "adv")}
        total = sum(counts.values())
        return counts.get(pos, 0) / total if total else 0.0

    def sense_share(self, english, pos, synset):
        if synset is None or pos not in ("noun", "verb", "adj", "adv"):
            return 0.0
        letter, offset = synset
        offsets = self.wn_index[letter].get(english.replace(" ", "_"), [])
        counts = [self.wn_sense_counts.get((english, pos, i + 1), 0) for i in range(len(offsets))]
        total = sum(counts)
        if not total or offset not in offsets:
            return 0.0
        return counts[offsets.index(offset)] / total

    def map_sense(self, english, pos, gloss):
        """The WordNet synset of a sense: the one whose gloss and words share most words with the
        sense's gloss; the most frequent one when nothing is shared."""
        letter = {"noun": "n", "name": "n", "verb": "v", "adj": "a", "adv": "r"}.get(pos)
        if letter is None:
            return None
        offsets = self.wn_index[letter].get(english.replace(" ", "_"))
        if not offsets:
            return None
        words = set(re.findall(r"[a-z]+", gloss.lower())) - STOP_WORDS
        best, best_score = offsets[0], 0
        for offset in offsets:
            s = self.synsets.get((letter, offset))
            if s is None:
                continue
            theirs = set(re.findall(r"[a-z]+", (s.gloss + " " + " ".join(s.words)).lower()))
            score = len(words & theirs)
            if score > best_score:
                best, best_score = offset, score
        return letter, best

    def write_words(self, source_dir):
        """inflexions.LANG.tsv and words.LANG.tsv; word ids are given explicitly so that the
        measurements can name words."""
        inflexions = {}   # (class, key) -> name
        groups = {}       # signature -> name
        out = {"en": ([], []), "bg": ([], [])}  # lang -> (inflexion lines, group lines)
        word_lines = {"en": [], "bg": []}
        paradigm_lines = []
        next_id = FIRST_WORD_ID
        full = Counter()
        for key in sorted(self.words, key=lambda k: (k[0] != "en", k)):
            w = self.words[key]
            lang = w.lang
            forms = [(f, k) for f, k in w.forms if k]
            if lang == "bg":
                forms = with_full_article(forms)
                if w.category in ("adj", "pron", "det", "numeral", "ordinal", "verb"):
                    forms = with_masculine_default(with_plural_of_every_gender(forms))
            klass = w.klass
            group = "-"
            if forms and w.klass != "-":
                stem = common_prefix([w.form] + [f for f, _ in forms])
                base = w.form[len(stem):]
                endings = []
                for f, k in forms:
                    ending = f[len(stem):]
                    if len(ending.encode("utf-8")) > MAX_ENDING_BYTES:
                        continue
                    ik = (w.klass, k)
                    if ik not in inflexions:
                        inflexions[ik] = "%s.%s" % (w.klass, ".".join(k))
                        out[lang][0].append(("inflexion", inflexions[ik], str(CLASSES[w.klass]), " ".join(k)))
                    if (ending, inflexions[ik]) not in endings:
                        endings.append((ending, inflexions[ik]))
                signature = (w.klass, base, tuple(endings))
                if signature not in groups:
                    groups[signature] = "%s%d" % (lang, len(groups) + 1)
                    merged = []
                    for ending, infl in endings:
                        for m in merged:
                            if m[0] == ending:
                                m[1].append(infl)
                                break
                        else:
                            merged.append([ending, [infl]])
                    out[lang][1].append(("group", groups[signature], base or "-") +
                                        tuple("%s:%s" % (e, ",".join(i)) for e, i in merged))
                group = groups[signature]
                full[lang] += 1
            wid = next_id
            next_id += 1
            word_lines[lang].append((w.form, group, w.category, str(CLASSES[klass]), str(wid)))
            paradigm_lines.append((str(wid), lang, w.form, w.category, klass, " ".join(w.lexical) or "-",
                                   w.source, " ".join("%s:%s" % (f, ".".join(k)) for f, k in forms)))
        for lang in ("en", "bg"):
            with open(os.path.join(source_dir, "inflexions.%s.tsv" % lang), "w", encoding="utf-8") as f:
                f.write("# Generated by data/import/lexicon_build.py.\n")
                for line in out[lang][0] + out[lang][1]:
                    f.write("\t".join(line) + "\n")
            with open(os.path.join(source_dir, "words.%s.tsv" % lang), "w", encoding="utf-8") as f:
                f.write("# Generated by data/import/lexicon_build.py.\n")
                for line in word_lines[lang]:
                    f.write("\t".join(line) + "\n")
        self.paradigm_lines = paradigm_lines
        self.counts["words_en"] = len(word_lines["en"])
        self.counts["words_bg"] = len(word_lines["bg"])
        self.counts["english_lemmas_with_forms"] = full["en"]
        self.counts["bulgarian_lemmas_with_tagged_paradigm"] = full["bg"]
        self.counts["inflexion_groups"] = len(groups)
        self.counts["inflexions"] = len(inflexions)

    # ---------------------------------------------------------------- intermediate form

    def write_intermediate(self, folder):
        def write(name, header, rows):
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write("# " + "\t".join(header) + "\n")
                for r in rows:
                    f.write("\t".join(r) + "\n")

        write("translations.tsv", ("english", "pos", "sense", "rank", "bulgarian", "source"),
              ((t.english, t.pos, str(t.sense), str(t.rank), t.bulgarian, t.source) for t in self.translations))
        write("apertium_bg_forms.tsv", ("lemma", "pos", "values", "forms"),
              ((p.lemma, p.pos, ".".join(k), " ".join(f for f, kk in p.forms if kk == k))
               for p in sorted(self.apertium_bg.values())
               for k in sorted({kk for _, kk in p.forms})))
        self._intermediate = folder

    def finish_intermediate(self):
        folder = self._intermediate
        with open(os.path.join(folder, "paradigms.tsv"), "w", encoding="utf-8") as f:
            f.write("# word id\tlanguage\tform\tcategory\tclass\tlexical values\tsource\tforms\n")
            for line in self.paradigm_lines:
                f.write("\t".join(line) + "\n")
        with open(os.path.join(folder, "counts.tsv"), "w", encoding="utf-8") as f:
            for k in sorted(self.counts):
                f.write("%s\t%s\n" % (k, self.counts[k]))


def _last_noun_before_prep(cats):
    head = None
    for i, c in enumerate(cats):
        if c == "prep" and head is not None:
            break
        if c == "noun":
            head = i
    return head if head is not None else len(cats) - 1


STOP_WORDS = {"a", "an", "the", "of", "or", "and", "to", "in", "for", "on", "by", "with", "as", "is",
              "that", "which", "be", "from", "at", "it", "its", "one", "someone", "something"}
