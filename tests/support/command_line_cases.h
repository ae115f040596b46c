/*
 * Pairs each raw command line with the exact argument list expected from it, as a table that tests
 * can loop over.
 */
#pragma once
// Command lines and the arguments Windows makes of them, for the splitter's
// test and for the check that the system's own splitter agrees.
#include <string>
#include <vector>

struct split_case {
    std::u16string line;
    std::vector<std::u16string> arguments;
};

// The first word has its own rules: a leading quote runs to the next quote, otherwise quotes are
// literal, and a leading space makes it empty. In later words, backslashes halve before a quote,
// an odd one making the quote literal: three and a quote give one backslash and a quote. Inside
// quotes, a doubled quote yields one and ends the quoting.
inline const std::vector<split_case> k_split_cases = {
    {u"qvcode.exe S a b pw", {u"qvcode.exe", u"S", u"a", u"b", u"pw"}},
    {u"qvcode.exe  \t S\ta   ", {u"qvcode.exe", u"S", u"a"}},
    {u"\"C:\\Program Files\\qv\\qvcode.exe\" X", {u"C:\\Program Files\\qv\\qvcode.exe", u"X"}},
    {u"\"C:\\a b\\q.exe\"X y", {u"C:\\a b\\q.exe", u"X", u"y"}},
    {u"C:\\dir\\q\"x.exe a", {u"C:\\dir\\q\"x.exe", u"a"}},
    {u"q S \"my secret password\"", {u"q", u"S", u"my secret password"}},
    {u"q \"\" x", {u"q", u"", u"x"}},
    {u"q pa\"ss wo\"rd", {u"q", u"pass word"}},
    {u"q say\\\"hi\\\"", {u"q", u"say\"hi\""}},
    {u"q C:\\dir\\ C:\\dir\\\\", {u"q", u"C:\\dir\\", u"C:\\dir\\\\"}},
    {u"q \"C:\\dir\\\\\" next", {u"q", u"C:\\dir\\", u"next"}},
    {u"q a\\\\\\\"b", {u"q", u"a\\\"b"}},
    {u"q a\\\\\\\\\"b c\"", {u"q", u"a\\\\b c"}},
    {u"q \"a\"\"b c\"", {u"q", u"a\"b", u"c"}},
    {u"q \"\"\"\"", {u"q", u"\""}},
    {u"q \"\"\"\"\"\" x", {u"q", u"\"\"", u"x"}},
    {u"q \"\"\"a b\"", {u"q", u"\"a", u"b"}},
    {u"q \"unclosed quote", {u"q", u"unclosed quote"}},
    {u"q M\u00fcller \U0001F511", {u"q", u"M\u00fcller", u"\U0001F511"}},
    {u" q x", {u"", u"q", u"x"}},
};
