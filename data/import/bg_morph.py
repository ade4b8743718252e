# SPDX-License-Identifier: GPL-3.0-or-later

"""Bulgarian morphology: tagged paradigms from Apertium's analyser and hunspell-bg's affix rules.

Apertium tags every form but knows about 8,000 lemmas; hunspell-bg knows about 57,000 inflecting
stems but its 26 affix flags carry no grammar. Each hunspell rule (flag, strip, add) is given the
tags that Apertium gives the forms the rule makes, over every lemma both sources know; the rule
then tags the forms of the lemmas only hunspell knows. The same overlap measures how well the
learnt tags reproduce Apertium (see agreement()).

A paradigm is a lemma, its part of speech, its lexical values (gender, aspect, transitivity) and
its forms, each with an inflexion key: a tuple of our attribute value names in a fixed order
("pl", "art") that names one inflexion of the word's class.
"""

import re
from collections import Counter, defaultdict, namedtuple

Paradigm = namedtuple("Paradigm", "lemma pos lexical forms source")
# forms: list of (form, key); the dictionary form itself is not listed unless its key must be
# stated (the verb's first person singular present).

POS = {"n": "noun", "np": "name", "adj": "adj", "vblex": "verb"}
CYRILLIC_WORD = re.compile("^[а-яѝ]+(?:-[а-яѝ]+)*$")

# The order in which values stand in an inflexion key.
KEY_ORDER = ["pres", "aorist", "imperfect", "imper", "past_part", "imperf_part", "pres_part",
             "gerund", "passive", "en_present", "en_past", "en_past_part", "en_ing", "comp", "sup",
             "nom", "acc", "dat", "gen", "voc", "short_form", "long_form", "p1", "p2", "p3", "masc",
             "fem", "neut", "sg", "pl", "count", "personal_num", "approx_num", "art", "full_art"]
_RANK = {v: i for i, v in enumerate(KEY_ORDER)}


def _rank(value):
    return (_RANK.get(value, len(_RANK)), value)

# The dictionary form of each part of speech: never an ending of its own (the category defaults
# give it its values), except the verb's, whose key says it is the first person singular present.
BASE_KEY = {"noun": ("sg",), "name": ("sg",), "adj": ("masc", "sg"), "verb": ("pres", "p1", "sg"),
            "noun_pl": ("pl",)}


def make_key(values):
    return tuple(sorted(set(values), key=_rank))


def apertium_values(pos, tags):
    """(lexical values, inflexion key) of one Apertium analysis of a noun, name, adjective or verb."""
    t = set(tags)
    lexical = []
    out = []
    gender = {"m": "masc", "f": "fem", "nt": "neut"}
    if pos in ("n", "np"):
        for g, name in gender.items():
            if g in t:
                lexical.append(name)
        if "mfn" in t:
            lexical.append("pl_only")
    if pos == "vblex":
        for a, name in (("perf", "perf"), ("imperf", "imperf"), ("tv", "tv"), ("iv", "iv")):
            if a in t:
                lexical.append(name)
        if "lp" in t and "aor" in t:
            out.append("past_part")
        elif "lp" in t and "pii" in t:
            out.append("imperf_part")
        elif "pp" in t:
            out += ["past_part", "passive"]
        elif "pprs" in t:
            out.append("gerund" if "adv" in t else "pres_part")
        elif "pres" in t:
            out.append("pres")
        elif "aor" in t:
            out.append("aorist")
        elif "pii" in t:
            out.append("imperfect")
        elif "imp" in t:
            out.append("imper")
        for p in ("p1", "p2", "p3"):
            if p in t:
                out.append(p)
    if pos in ("adj", "vblex"):
        for g, name in gender.items():
            if g in t:
                out.append(name)
    if "ct" in t:
        out += ["pl", "count"]
    elif "sg" in t:
        out.append("sg")
    elif "pl" in t:
        out.append("pl")
    if "def" in t:
        out.append("art")
    if "subj" in t:
        out.append("full_art")
    if "voc" in t and pos in ("n", "np"):
        out.append("voc")
    return tuple(lexical), make_key(out)


def base_key(pos, lexical):
    if pos in ("noun", "name") and "pl_only" in lexical:
        return BASE_KEY["noun_pl"]
    return BASE_KEY[pos]


def read_apertium(pairs):
    """Paradigms of Apertium's nouns, names, adjectives and verbs, keyed by (dictionary form, pos).

    Verb lemmas are Apertium's third person singular; the dictionary form is the first person
    singular present, taken from the paradigm itself. Surface forms with Latin look-alike letters
    (the analyser accepts them for mistyped text) are left out.
    """
    raw = defaultdict(lambda: defaultdict(list))  # (lemma, pos) -> key -> [forms]
    lexicals = defaultdict(Counter)
    from apertium import split_analysis  # local import keeps the module usable without lt-print

    for surface, analysis in pairs:
        parsed = split_analysis(analysis)
        if parsed is None:
            continue
        lemma, tags = parsed
        if not tags or tags[0] not in POS or not CYRILLIC_WORD.match(surface):
            continue
        lexical, key = apertium_values(tags[0], tags[1:])
        forms = raw[(lemma, tags[0])][key]
        if surface not in forms:
            forms.append(surface)
        lexicals[(lemma, tags[0])][lexical] += 1
    out = {}
    for (lemma, apos), keyed in raw.items():
        pos = POS[apos]
        lexical = lexicals[(lemma, apos)].most_common(1)[0][0]
        base = base_key(pos, lexical)
        if pos == "verb":
            first = keyed.get(base)
            if not first:
                continue
            dictionary_form = first[0]
        else:
            dictionary_form = lemma.lower()
        if not CYRILLIC_WORD.match(dictionary_form):
            continue
        forms = []
        for key, surfaces in sorted(keyed.items()):
            for s in sorted(surfaces, key=lambda f: (f != dictionary_form, f)):
                if key == base and pos != "verb":
                    continue  # the dictionary form; variants of it would displace it in synthesis
                forms.append((s, key))
        out[(dictionary_form, pos)] = Paradigm(dictionary_form, pos, lexical, forms, "apertium")
        LEMMA_OF_APERTIUM[(lemma, apos)] = dictionary_form
    return out


# Apertium's (lemma, pos tag) -> our dictionary form, filled by read_apertium (the bilingual
# dictionaries name verbs by Apertium's third person singular).
LEMMA_OF_APERTIUM = {}


class RuleTags:
    """The inflexion keys learnt for each hunspell rule, per part of speech."""

    def __init__(self):
        self.by_rule = defaultdict(Counter)       # (pos, flag, strip, add) -> keys
        self.rule_seen = Counter()                # (pos, flag, strip, add) -> lemmas
        self.by_add = defaultdict(Counter)        # (pos, flag, add) -> keys
        self.add_seen = Counter()
        self.class_pos = defaultdict(Counter)     # (flag, strip) -> pos
        self.class_gender = defaultdict(Counter)  # (flag, strip) -> noun gender

    def learn(self, affixes, dictionary, apertium_paradigms):
        by_lemma = defaultdict(list)
        for (lemma, pos), p in apertium_paradigms.items():
            by_lemma[lemma].append(p)
        for word, flags in dictionary:
            if not flags:
                continue
            for p in by_lemma.get(word, ()):
                keys_of = defaultdict(set)
                for form, key in p.forms:
                    keys_of[form].add(key)
                keys_of[p.lemma].add(base_key(p.pos, p.lexical))
                classes = set()
                for rule, form in affixes.forms(word, flags):
                    r = (p.pos, rule.flag, rule.strip, rule.add)
                    self.rule_seen[r] += 1
                    self.add_seen[(p.pos, rule.flag, rule.add)] += 1
                    for key in keys_of.get(form, ()):
                        self.by_rule[r][key] += 1
                        self.by_add[(p.pos, rule.flag, rule.add)][key] += 1
                    classes.add((rule.flag, rule.strip))
                for c in classes:
                    self.class_pos[c][p.pos] += 1
                    if p.pos == "noun":
                        self.class_gender[c][_gender(p.lexical)] += 1

    def keys(self, pos, rule):
        """The keys of the forms the rule makes for a word of that part of speech; [] if unknown.

        A key counts when it tags the rule's form for at least a third of the lemmas seen, so
        syncretic forms (the masculine "-а" is both the short article and the count form) keep
        every reading and a stray analysis of one lemma does not.
        """
        for table, seen, k in ((self.by_rule, self.rule_seen, (pos, rule.flag, rule.strip, rule.add)),
                               (self.by_add, self.add_seen, (pos, rule.flag, rule.add))):
            if seen[k] >= 2 or (seen[k] >= 1 and table is self.by_rule):
                counts = table[k]
                return sorted(key for key, n in counts.items() if 3 * n >= seen[k])
        return []

    def precision(self, pos, rule, key):
        """How often the rule's form is Apertium's form for that key: orders variant forms."""
        r = (pos, rule.flag, rule.strip, rule.add)
        return self.by_rule[r][key] / self.rule_seen[r] if self.rule_seen[r] else 0.0

    def pos_of(self, classes):
        votes = Counter()
        for c in classes:
            votes.update(self.class_pos.get(c, {}))
        return votes.most_common(1)[0][0] if votes else None

    def gender_of(self, classes):
        votes = Counter()
        for c in classes:
            votes.update(self.class_gender.get(c, {}))
        return votes.most_common(1)[0][0] if votes else None


def _gender(lexical):
    for g in ("masc", "fem", "neut", "pl_only"):
        if g in lexical:
            return g
    return None


def guess_gender(lemma):
    """The gender a Bulgarian noun's ending suggests, for nouns no source tags."""
    if lemma.endswith(("ост", "ест")):
        return "fem"
    if lemma.endswith(("а", "я")):
        return "fem"
    if lemma.endswith(("о", "е", "и", "у", "ю")):
        return "neut"
    return "masc"


# What each flag makes when no lemma with it is known to Apertium: A adjectives, P-Z verbs,
# the rest nouns (K and L make adjectives from stems in -ен, -и, -ъв … which the learnt classes
# cover).
def flag_pos(flag):
    if flag == "A":
        return "adj"
    if "P" <= flag <= "Z":
        return "verb"
    return "noun"


def hunspell_paradigms(affixes, dictionary, tags, apertium_paradigms, thesaurus_pos=None):
    """Tagged paradigms of every flagged hunspell stem, keyed by (dictionary form, pos)."""
    out = {}
    known_pos = defaultdict(set)
    for (lemma, pos) in apertium_paradigms:
        known_pos[lemma].add(pos)
    for word, flags in dictionary:
        if not flags or not CYRILLIC_WORD.match(word):
            continue
        made = affixes.forms(word, flags)
        if not made:
            continue
        classes = {(r.flag, r.strip) for r, _ in made}
        candidates = known_pos.get(word, set())
        pos = None
        learnt = tags.pos_of(classes)
        if candidates:
            pos = learnt if learnt in candidates else sorted(candidates)[0]
        elif learnt:
            pos = learnt
        elif thesaurus_pos and word in thesaurus_pos:
            pos = thesaurus_pos[word]
        else:
            pos = Counter(flag_pos(f) for f in flags).most_common(1)[0][0]
        if pos not in ("noun", "adj", "verb"):
            continue
        ap = apertium_paradigms.get((word, pos))
        lexical = ap.lexical if ap else ()
        if pos == "noun" and not ap:
            gender = tags.gender_of(classes) or guess_gender(word)
            lexical = (gender,)
        base = base_key(pos, lexical)
        scored = {}
        for rule, form in made:
            for key in tags.keys(pos, rule):
                if key == base and pos != "verb":
                    continue
                score = tags.precision(pos, rule, key)
                if scored.get((form, key), -1.0) < score:
                    scored[(form, key)] = score
        untagged = [form for rule, form in made if not tags.keys(pos, rule)]
        if pos == "verb":
            for form in untagged:
                for suffix, key in PRESENT_PARTICIPLE:
                    if form.endswith(suffix):
                        scored.setdefault((form, key), 0.0)
                        break
        for _ in range(2):  # an articled form may stand on a form derived in the first pass
            for (form, key), score in derive_articled(untagged, scored).items():
                scored.setdefault((form, key), score)
        if not scored:
            continue
        if pos == "verb":
            scored[(word, base)] = 2.0  # the dictionary form comes first among its variants
        # Variants of one inflexion: the one whose rule agrees best with Apertium first, since
        # synthesis takes the first.
        forms = sorted(scored, key=lambda fk: (fk[1], -scored[fk], fk[0]))
        out[(word, pos)] = Paradigm(word, pos, lexical, forms, "hunspell")
    return out


# The present active participle ("четящ"), which Apertium gives only its imperfective verbs: a
# rule that makes it for a verb Apertium knows as perfective learns nothing.
PRESENT_PARTICIPLE = (("щ", ("pres_part", "masc", "sg")), ("ща", ("pres_part", "fem", "sg")),
                      ("що", ("pres_part", "neut", "sg")), ("щи", ("pres_part", "pl")))


def derive_articled(untagged, tagged):
    """Keys for forms no rule could be tagged with, from the forms of the same word that are:
    Bulgarian builds the articled forms of adjectives and participles regularly (feminine + "та",
    neuter + "то", plural + "те"; the masculine short and full article on the plural stem,
    "-ия", "-ият"), and a gerund ends in "-йки". Apertium lacks most articled participles, so the
    rules that make them learn nothing from it. {(form, key): score}, score 0 (below every learnt
    form)."""
    by_form = defaultdict(list)
    for form, key in tagged:
        if "art" not in key:
            by_form[form].append(key)
    out = {}
    for form in untagged:
        if form.endswith("йки"):
            out[(form, ("gerund",))] = 0.0
            continue
        for suffix, need, make in (
                ("та", ("fem", "sg"), lambda k: k + ("art",)),
                ("то", ("neut", "sg"), lambda k: k + ("art",)),
                ("те", ("pl",), lambda k: k + ("art",)),
                ("ят", ("pl",), lambda k: tuple(v for v in k if v != "pl") + ("masc", "sg", "art", "full_art")),
                ("я", ("pl",), lambda k: tuple(v for v in k if v != "pl") + ("masc", "sg", "art"))):
            if not form.endswith(suffix):
                continue
            for key in by_form.get(form[: -len(suffix)], ()):
                if all(v in key for v in need) and "count" not in key and "voc" not in key:
                    out[(form, make_key(make(key)))] = 0.0
    return out


def agreement(hunspell, apertium):
    """How the learnt paradigms reproduce Apertium over the lemmas both know: (inflexions right,
    inflexions compared), one comparison per Apertium (lemma, inflexion). The learnt paradigm is
    right when its first form for the inflexion is one of Apertium's forms for it, or when it lacks
    the inflexion and Apertium's form is the dictionary form (which synthesis then gives)."""
    equal = 0
    total = 0
    for k, ap in apertium.items():
        hp = hunspell.get(k)
        if hp is None:
            continue
        ours = {}
        for form, key in hp.forms:
            ours.setdefault(key, form)
        theirs = defaultdict(set)
        for form, key in ap.forms:
            theirs[key].add(form)
        for key, forms in theirs.items():
            total += 1
            if ours.get(key, hp.lemma) in forms:
                equal += 1
    return equal, total
