# SPDX-License-Identifier: GPL-3.0-or-later

"""Reading Apertium's compiled analysers.

lt-print dumps a compiled transducer as text (one arc per line: from, to, input, output, weight;
a final state alone on its line; sections separated by "--"). Expanding every path of the
acyclic sections gives the (surface form, analysis) pairs. Self-loops (the "any further tag" of a
bilingual dictionary, the digits of a number) are left out; a section that is still cyclic (the
number and punctuation recognisers) carries no lexicon and is skipped.
"""

import re
import subprocess
from collections import defaultdict

EPSILON = "ε"
_ANALYSIS = re.compile(r"^([^<]*)((?:<[^>]+>)+)$")
_TAG = re.compile(r"<([^>]+)>")


def dump(binary_path, lt_print="lt-print"):
    """The text dump of a compiled transducer, as a list of lines."""
    result = subprocess.run([lt_print, binary_path], check=True, capture_output=True)
    return result.stdout.decode("utf-8").split("\n")


def _sections(lines):
    current = []
    for line in lines:
        if line == "--":
            yield current
            current = []
        elif line:
            current.append(line)
    yield current


def _parse(section):
    arcs = defaultdict(list)
    finals = set()
    for line in section:
        fields = line.split("\t")
        if len(fields) >= 4:
            if fields[0] != fields[1]:
                arcs[int(fields[0])].append((int(fields[1]), fields[2], fields[3]))
        else:
            finals.add(int(fields[0]))
    return arcs, finals


def _is_cyclic(arcs):
    state = {0: 1}  # 1 on the current path, 2 finished
    stack = [(0, iter(arcs[0]))]
    while stack:
        node, it = stack[-1]
        for target, _, _ in it:
            seen = state.get(target, 0)
            if seen == 1:
                return True
            if seen == 0:
                state[target] = 1
                stack.append((target, iter(arcs[target])))
                break
        else:
            state[node] = 2
            stack.pop()
    return False


def expand(lines):
    """Every (input, output) path of the acyclic sections of a dump."""
    for section in _sections(lines):
        arcs, finals = _parse(section)
        if not arcs or _is_cyclic(arcs):
            continue
        stack = [(0, "", "")]
        while stack:
            node, surface, analysis = stack.pop()
            if node in finals:
                yield surface, analysis
            for target, a, b in arcs[node]:
                stack.append((target, surface + ("" if a == EPSILON else a),
                              analysis + ("" if b == EPSILON else b)))


def expand_to_first_tag(lines):
    """The distinct (input, output) pairs of a bilingual dictionary, each side cut after its
    first tag ("lemma<pos>"). The paths past the first tags multiply with every combination of
    the tags that follow, so the walk stops there, sharing the work of each state."""
    out = set()
    for section in _sections(lines):
        arcs, finals = _parse(section)
        if not arcs or _is_cyclic(arcs):
            continue
        memo = {}

        def walk(node, in_done, out_done):
            key = (node, in_done, out_done)
            if key in memo:
                return memo[key]
            memo[key] = result = set()
            if in_done and out_done:
                result.add(("", ""))
                return result
            for target, a, b in arcs[node]:
                a = "" if a == EPSILON or in_done else a
                b = "" if b == EPSILON or out_done else b
                for x, y in walk(target, in_done or a.startswith("<"), out_done or b.startswith("<")):
                    result.add((a + x, b + y))
            return result

        import sys
        sys.setrecursionlimit(max(sys.getrecursionlimit(), 20000))
        out.update(walk(0, False, False))
    return sorted(out)


def split_analysis(analysis):
    """(lemma, [tags]) of a simple analysis, or None for compounds and multiword joins."""
    if "+" in analysis or "#" in analysis:
        return None
    m = _ANALYSIS.match(analysis)
    if not m:
        return None
    return m.group(1), _TAG.findall(m.group(2))


def multiword_analysis(analysis):
    """(lemma, [tags], tail) of an analysis with an invariable tail ("план<n>...# за действие")."""
    if "+" in analysis or "#" not in analysis:
        return None
    head, tail = analysis.split("#", 1)
    m = _ANALYSIS.match(head)
    if not m:
        return None
    return m.group(1), _TAG.findall(m.group(2)), tail.strip()


_LEMMA_TAGS = re.compile(r"^([^<#+]+)((?:<[^>]+>)+)")


def lemma_queries(pairs):
    """"lemma<tag>", "lemma<tag><tag>" and "lemma<tag><tag><tag>" of every analysis: the keys a
    bilingual dictionary may want (nouns are entered with their gender, verbs with their aspect)."""
    out = set()
    for _, analysis in pairs:
        m = _LEMMA_TAGS.match(analysis)
        if m:
            tags = _TAG.findall(m.group(2))
            for k in (1, 2, 3):
                out.add(m.group(1) + "".join("<" + t + ">" for t in tags[:k]))
    return sorted(out)


def bilingual_lookup(binary_path, queries, lt_proc="lt-proc"):
    """{query: [translation analyses]} through lt-proc's bilingual mode; unknown queries left out."""
    text = "".join("^" + q + "$\n" for q in queries)
    result = subprocess.run([lt_proc, "-b", binary_path], input=text.encode("utf-8"),
                            check=True, capture_output=True)
    out = {}
    for line in result.stdout.decode("utf-8").split("\n"):
        line = line.strip()
        if not line.startswith("^") or not line.endswith("$"):
            continue
        parts = line[1:-1].split("/")
        if len(parts) < 2 or parts[1].startswith("@"):
            continue
        out[parts[0]] = parts[1:]
    return out


def join_bilinguals(left, right):
    """(lemma of left, lemma of right, pos) pairs of two dictionaries that share their source
    language, one per source lemma and pos: Macedonian-Bulgarian joined with Macedonian-English.
    The translations keep their order (the first is the dictionary's preferred one)."""
    out = []
    seen = set()
    for query in sorted(set(left) & set(right)):
        head = split_analysis(query)
        if head is None:
            continue
        for l in left[query]:
            lp = split_analysis(l)
            if lp is None or lp[1][:1] != head[1][:1]:
                continue
            for r in right[query]:
                rp = split_analysis(r)
                if rp is None or rp[1][:1] != head[1][:1]:
                    continue
                key = (lp[0], rp[0], head[1][0])
                if key not in seen:
                    seen.add(key)
                    out.append(key)
    return out
