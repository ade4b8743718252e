// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/datac/compile_rules.h"

#include <gtest/gtest.h>

#include "tests/rules/grammar_fixture.h"

namespace lexmira {
namespace {

using testing::CompileError;

// Feeds small rule sources to the compiler and checks the error text, line number included, or
// that there is no error. CompileError puts the source beside the fixture's attribute and
// collocation tables and returns the message of the exception, so an empty string means the rules
// compiled. Rules builds the sources that are too long to write out: count rules with the distinct
// names r0, r1 and so on, each with the same number of noun components. The tests use it on both
// sides of the table's size limit.
std::string Rules(int count, int components) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "rule\tr" + std::to_string(i) + "\ten\n";
    for (int c = 0; c < components; ++c) text += "\tcomp\tnoun\n";
  }
  return text;
}

TEST(RuleCompiler, RefusesWithFileLineAndReason) {
  const std::string rule = "rule\tx\ten\n";  // line 1
  struct Case {
    std::string source;
    std::string error;  // the text after "rules.tsv:"
  };
  const Case cases[] = {
      {"comp\tnoun\n", "1: \"comp\" outside a rule (a rule record comes first)"},
      {"rule\tx\tde\n", "1: language \"de\": expected en or bg"},
      {rule + "\tcompo\tnoun\n", "2: unknown record kind \"compo\""},
      {rule + "\tcomp\tnoun\n" + rule + "\tcomp\tnoun\n", "3: rule \"x\" is defined twice"},
      {rule + "\tcomp\tnoun fem2\n", "2: unknown attribute value \"fem2\""},
      {rule + "\tcomp\tnoun adj\n", "2: component 1 names 2 categories; it must name exactly one"},
      {rule + "\tcomp\tnoun\n\tcomp\tsg >fem\n", "3: component 2 names 0 categories"},
      {rule + "\tcomp\tnoun !adj\n",
       "2: component 1: a category may only be required, on the source side"},
      {rule + "\tcomp\t>noun\n", "2: component 1: a category may only be required"},
      {rule + "\tcomp\tnoun\n\tcomp\tnoun\tno_such\n", "3: unknown collocation \"no_such\""},
      {rule + "\tcomp\tnoun\n\tcomp\tadj\n\trole\t0\t3\n",
       "4: constituent 3 does not exist; the rule has 2 components"},
      {rule + "\tcomp\tnoun\n\tbuild\tbg\t#!1\n\tpass\t2\t>def\n",
       "4: constituent 2 does not exist; the rule has 1 component"},
      {rule + "\tcomp\tnoun\n\trole\thead\t1\n",
       "3: unknown role slot \"head\" (declare it with a slot record)"},
      {rule + "\tcomp\tnoun\n\trole\t21\t1\n", "3: role slot 21 is outside 0..20"},
      {"slot\t0\thead\n" + rule + "\tcomp\tnoun\n\trelate\t3\thead\t1\n",
       "4: a relation joins role slots 1..20"},
      {rule + "\tcomp\tnoun\n\trelate\tlikes\t1\t2\n", "3: unknown relation \"likes\""},
      {rule + "\tcomp\tnoun\n\tagree\t1\tnumber\t0\tsideways\n",
       "3: \"sideways\": expected source or target"},
      {rule + "\tcomp\tnoun\n\tinherit\t1\tcolour\tsource\n",
       "3: unknown attribute group \"colour\""},
      {rule + "\tcomp\tnoun\n\tcomplete\tyes\n", "3: unexpected field 2 \"yes\""},
      {rule + "\tcomp\tnoun\n\tif\tdef\n", "3: \"if\" before the rule's first build record"},
      {rule, "1: the rule has no components"},
      {rule + "\tcomp\tnoun\n\tbuild\tbg\t#!1 #!2\n",
       "3: the template refers to constituent \"2\"; the rule has 1"},
      {rule + "\tcomp\tnoun\n\tbuild\tbg\t#!PREP(0)\n",
       "3: the template refers to constituent \"0\""},
      {rule + "\tcomp\tnoun\n\tdefault\t#!SP(object)\n", "3: unknown role slot \"object\""},
      {rule + "\tcomp\tnoun\n\tbuild\tbg\t#!X\n", "3: the template has \"#!\" followed by neither"},
      {rule + "\tcomp\tnoun\n\tbuild\tbg\t#!SP(1\n", "3: the template has \"(\" without \")\""},
      // The rule files keep templates as single bytes that widen to ASCII, U+0080..U+00BF and А..я.
      {rule + "\tcomp\tnoun\n\tbuild\tbg\t#!1 всё\n",
       "3: the template holds ё, which a rule template cannot store"},
      {rule + "\tcomp\tnoun\n\tbuild\tbg\tcafé\n", "3: the template holds é"},
      {rule + "\tcomp\tnoun\n\tbuild\tbg\t" + std::string(101, 'x') + "\n",
       "3: the template takes 101 characters; at most 100 fit"},
      {Rules(1, 22), "1: the rule has 22 components; a phrase holds at most 21"},
      // 14 rules of 21 components append 14 × 19 sub-phrase categories to the 771 values.
      {Rules(14, 21),
       "1: the rules' 266 sub-phrase categories do not fit: with the 771 attribute values the "
       "table must stay below 1024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string error = CompileError(c.source);
    const std::size_t at = error.find("rules.tsv:");
    // Must stop the test here: a source that compiled gives an empty message, and npos + 10 wraps
    // round to 9, a position at which substr would throw on an empty string.
    ASSERT_NE(at, std::string::npos) << error;
    // The 10 skips "rules.tsv:" itself. The comparison covers just the length of the expected
    // text, so a case may give only the beginning of a long message.
    EXPECT_EQ(error.substr(at + 10, c.error.size()), c.error) << error;
  }
}

// The first source mixes spaces and tabs as indentation and puts a comment between two components,
// which must not end the rule. The second sits just under the limit: 13 rules add 247 categories
// to the 771 values, 1018 in all, while a fourteenth would bring the sum to 1037.
TEST(RuleCompiler, AcceptsIndentationCommentsAndAFullTable) {
  EXPECT_EQ(CompileError(
                "# a comment\nrule\tx\ten\n  comp\tnoun\n\t\t# indented comment\n\t\tcomp\tadj\n"),
            "");
  // 13 × 19 sub-phrase categories still fit below 1024.
  EXPECT_EQ(CompileError(Rules(13, 21)), "");
}

}  // namespace
}  // namespace lexmira
