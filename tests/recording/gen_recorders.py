#!/usr/bin/env python3
"""Writes the recording interfaces of the test-only recording modules.

For each tag of the modules named on the command line it reads interfaces/<tag>.h, takes every
`virtual <ret> <name>(<args>) = 0;` of `class <TAG>Interface` (or follows
`using <TAG>Interface = <X>Interface;` to the object of another tag) and writes a class whose
every operation appends one line to the trace and answers from the script:

    TAG opName(arg1, arg2, ...)

Numbers are printed as numbers (floats in their shortest exact form), `const char*` texts in
double quotes (null as null), every other pointer as ptr or null, records passed by value as
{...}. Variadic operations record their fixed arguments.

Usage: gen_recorders.py --interfaces DIR --output FILE Name:TAG[,TAG...] ...

The script (the file named by KESH_RECORD_SCRIPT, read when a module loads), one rule a line;
blank lines and lines starting with # are skipped:

    MNU mnuRun = 0 1                  answers 0, then 1, then 1 for every later call
    MNU mnuVerifyHostStamp = 2        every call answers 2
    ENV envGetGravity = 9.81          float results take decimals
    MSN msnGetNextScreen text = MainScreen
                                      copies the text (rest of the line, trimmed) into the op's
                                      first char* argument, at most size - 1 characters plus the
                                      terminator, size being the int argument right after it
    Opsdesk register MSN = 0          the module loads but leaves MSN unregistered (1: register)

Unscripted operations answer 0, false or null; void ones nothing; records a value-initialised
record. Pointer and record results cannot be scripted. A later rule for the same operation
replaces the earlier one. Each module applies the lines naming its own tags or its own name and
writes "script error line N: reason" to the trace for the bad ones; a line whose first word is
neither a recording module nor one of their tags is reported by every module that loads.
"""

import argparse
import os
import re
import sys

TYPE_WORDS = {
    "const", "volatile", "unsigned", "signed", "int", "char", "short", "long", "float", "double",
    "bool", "void", "struct", "class", "enum",
}


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def class_body(text, name):
    """The text between the braces of `class name {...}`, or None."""
    m = re.search(r"\bclass\s+" + re.escape(name) + r"\b[^;{]*\{", text)
    if not m:
        return None
    depth, i = 1, m.end()
    while i < len(text) and depth:
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
        i += 1
    return text[m.end():i - 1]


def split_top(text, sep=","):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "([<{":
            depth += 1
        elif c in ")]>}":
            depth -= 1
        elif c == sep and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [p.strip() for p in parts]


def parse_param(text, index):
    """(declaration with a name, name, type text without the name)."""
    text = " ".join(text.split())
    # A default value does not belong in the override.
    pieces = split_top(text, "=")
    text = pieces[0].strip()
    m = re.match(r"^(.*?)\(\s*\*\s*(\w*)\s*\)\s*(\(.*\))$", text)
    if m:  # a function pointer written in place
        name = m.group(2) or "a%d" % index
        return "%s(*%s)%s" % (m.group(1), name, m.group(3)), name, m.group(1) + "(*)" + m.group(3)
    array = ""
    m = re.match(r"^(.*?)\s*((?:\[[^\]]*\])+)$", text)
    if m:
        text, array = m.group(1), m.group(2)
    m = re.match(r"^(.*[\s*&])(\w+)$", text)
    if m and m.group(2) not in TYPE_WORDS and m.group(1).strip() not in ("", "const", "unsigned", "signed"):
        type_text, name = m.group(1).strip(), m.group(2)
    else:
        type_text, name = text, "a%d" % index
    decl = "%s %s%s" % (type_text, name, array)
    return decl, name, type_text + ("*" if array else "")


def parse_op(decl):
    """One `virtual ... = 0` declaration, without `virtual` and `= 0`."""
    decl = " ".join(decl.split())
    # The operation name is the identifier in front of the first top-level parenthesis.
    m = re.search(r"(\w+)\s*\(", decl)
    if not m:
        raise ValueError("cannot read: " + decl)
    ret, name = decl[:m.start()].strip(), m.group(1)
    depth, i = 1, m.end()
    while depth:
        if decl[i] == "(":
            depth += 1
        elif decl[i] == ")":
            depth -= 1
        i += 1
    args, tail = decl[m.end():i - 1].strip(), decl[i:]
    tail = re.sub(r"__attribute__\s*\(\(.*\)\)", "", tail).strip()
    params, variadic = [], False
    if args and args != "void":
        for n, p in enumerate(split_top(args)):
            if p == "...":
                variadic = True
            else:
                params.append(parse_param(p, n))
    return {"ret": ret, "name": name, "params": params, "variadic": variadic,
            "const": "const" in tail.split()}


def text_arg(op):
    """Index of the first char* argument and of the int size right after it, or (-1, -1)."""
    params = op["params"]
    for i, (_, _, t) in enumerate(params):
        if re.fullmatch(r"char\s*\*", t):
            if i + 1 < len(params) and re.fullmatch(
                    r"(unsigned\s+)?int|unsigned|size_t|u?int32_t", params[i + 1][2]):
                return i, i + 1
            return -1, -1
    return -1, -1


def read_interface(directory, tag):
    """(header file, canonical tag, ops). Follows `using TAGInterface = XInterface;`."""
    path = os.path.join(directory, tag.lower() + ".h")
    with open(path, encoding="latin-1") as f:
        text = strip_comments(f.read())
    alias = re.search(r"\busing\s+" + tag + r"Interface\s*=\s*(\w+)Interface\s*;", text)
    if alias:
        _, canonical, ops = read_interface(directory, alias.group(1))
        return tag.lower() + ".h", canonical, ops
    body = class_body(text, tag + "Interface")
    if body is None:
        raise ValueError("%s: no class %sInterface" % (path, tag))
    ops = [parse_op(m.group(1)) for m in re.finditer(r"\bvirtual\s+(.*?)=\s*0\s*;", body, re.S)]
    if not ops:
        raise ValueError("%s: %sInterface has no operations" % (path, tag))
    return tag.lower() + ".h", tag, ops


def write_class(out, tag, ops):
    out.append("class Recorder%s final : public %sInterface {" % (tag, tag))
    out.append(" public:")
    for n, op in enumerate(ops):
        decls = [p[0] for p in op["params"]] + (["..."] if op["variadic"] else [])
        out.append("  %s %s(%s)%s override {" % (op["ret"], op["name"], ", ".join(decls),
                                                  " const" if op["const"] else ""))
        out.append("    RecCall call(g_%sTag, %d);" % (tag, n))
        for p in op["params"]:
            out.append("    call.Arg(%s);" % p[1])
        out.append("    call.Write();")
        ti, si = text_arg(op)
        if ti >= 0:
            out.append("    call.CopyText(%s, %s);" % (op["params"][ti][1], op["params"][si][1]))
        out.append("    return call.Answer<%s>();" % op["ret"])
        out.append("  }")
    out.append("};")
    out.append("")


def generate(directory, modules):
    tags, seen = [], set()
    for _, module_tags in modules:
        for t in module_tags:
            if t not in seen:
                seen.add(t)
                tags.append(t)
    interfaces = {t: read_interface(directory, t) for t in tags}
    canonical = []
    for t in tags:
        c = interfaces[t][1]
        if c not in canonical:
            canonical.append(c)
    ops_of = {interfaces[t][1]: interfaces[t][2] for t in tags}
    headers = sorted({interfaces[t][0] for t in tags} | {c.lower() + ".h" for c in canonical})

    out = ["// Generated by tests/recording/gen_recorders.py from interfaces/; do not edit.",
           "#include <cstring>", "", '#include "Recording.h"', ""]
    out += ['#include "interfaces/%s"' % h for h in headers]
    out += ["", "namespace {", ""]
    for c in canonical:
        out.append("const RecOpInfo g_%sOps[] = {" % c)
        for op in ops_of[c]:
            ti, si = text_arg(op)
            out.append('    {"%s", recResultKind<%s>(), %d, %d},' % (op["name"], op["ret"], ti, si))
        out.append("};")
        out.append('const RecTagInfo g_%sTag = {"%s", g_%sOps, %d};' % (c, c, c, len(ops_of[c])))
        out.append("")
    for c in canonical:
        write_class(out, c, ops_of[c])
    for c in canonical:
        out.append("Recorder%s g_%sRecorder;" % (c, c))
    out += ["", "struct TagEntry {", "  const char* tag;", "  const RecTagInfo* info;", "  void* iface;",
            "};", "", "const TagEntry g_Tags[] = {"]
    for t in tags:
        c = interfaces[t][1]
        out.append('    {"%s", &g_%sTag, static_cast<%sInterface*>(&g_%sRecorder)},' % (t, c, c, c))
    out += ["};", "", "}  // namespace", "", "const RecModuleInfo g_RecModules[] = {"]
    for name, module_tags in modules:
        out.append('    {"%s", "%s"},' % (name, " ".join(module_tags)))
    out += ["};", "const int g_RecModuleCount = %d;" % len(modules), "",
            "const RecTagInfo* recFindTag(const char* tag, void** iface) {",
            "  for (const TagEntry& e : g_Tags)",
            "    if (strcmp(e.tag, tag) == 0) {",
            "      if (iface) *iface = e.iface;",
            "      return e.info;",
            "    }",
            "  return nullptr;",
            "}", ""]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--interfaces", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("modules", nargs="+", help="Name:TAG[,TAG...]")
    args = parser.parse_args()
    modules = []
    for m in args.modules:
        name, _, tags = m.partition(":")
        if not name or not tags:
            parser.error("bad module %r" % m)
        modules.append((name, tags.split(",")))
    try:
        text = generate(args.interfaces, modules)
    except (OSError, ValueError) as e:
        print("gen_recorders.py: %s" % e, file=sys.stderr)
        return 1
    # Rewrite only on change, so an edit elsewhere does not rebuild every module.
    if os.path.exists(args.output):
        with open(args.output) as f:
            if f.read() == text:
                return 0
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
