#!/usr/bin/env python3
"""Turns the code of README.md into one C program that runs each block and
compares what it writes with the text the README says it gives.

    extract-recipes.py README.md OUTPUT.c
    extract-recipes.py --check README.md HEADER...

In the "## Usage" section and in the "## Recipes" section, each ```xml
block is what the ```c block just before it gives. That block is the body
of a function: it declares `GString *xml` and fills it (its leading
#include lines go to file scope). Any ```c blocks between the previous
```xml block and that one (a helper function, say) go before it at file
scope. #line directives make the compiler name the README's lines.

With --check, each HEADER (examples/recipes.h) holds recipes' helpers
for the examples, each between a line holding `From README.md's recipe
"TITLE"` and a line holding `End of the recipe.`: that text must be the
helper blocks of the recipe TITLE, token for token (whitespace and
#include lines aside, so that each file keeps its own layout and
includes).

For each flag the Usage block names (each `const gboolean NAME = ...`
of it), the program holds too a function of the block's lines that
declare that flag, which passes that flag alone: built with -Wall
-Werror, it fails unless a function can take one flag's declaration
without another's.

The program runs every block and compares; `PROGRAM TITLE` prints what
the block of that title writes, and nothing else ("Usage" for the Usage
block).
"""

import re
import sys

SECTIONS = ("## Usage", "## Recipes")


def c_string(text):
    """TEXT as a C string literal, one line of source per line of text."""
    out = []
    for line in text.splitlines(keepends=True):
        escaped = line.replace("\\", "\\\\").replace('"', '\\"')
        out.append('"' + escaped.replace("\n", "\\n") + '"')
    return "\n    ".join(out) if out else '""'


def read_section(path, lines, section):
    """The blocks of SECTION: (title, [(line, code)...], body line, body,
    expected)."""
    try:
        start = lines.index(section)
    except ValueError:
        sys.exit(f"{path}: no line '{section}'")

    recipes, pending, title = [], [], section[3:]
    i = start + 1
    while i < len(lines) and not lines[i].startswith("## "):
        line = lines[i]
        if line.startswith("### "):
            title = line[4:].strip()
        fence = re.fullmatch(r"```(\w+)", line)
        if fence:
            first = i + 1
            end = first
            while end < len(lines) and lines[end] != "```":
                end += 1
            if end == len(lines):
                sys.exit(f"{path}:{i + 1}: code block never closed")
            text = "\n".join(lines[first:end]) + "\n"
            if fence.group(1) == "c":
                pending.append((first + 1, text))
            elif fence.group(1) == "xml":
                if not pending:
                    sys.exit(f"{path}:{i + 1}: text block without code before it")
                body_line, body = pending.pop()
                recipes.append((title, pending, body_line, body, text))
                pending = []
            i = end
        i += 1
    if pending:
        sys.exit(f"{path}: code block without the text it gives after it")
    if not recipes:
        sys.exit(f"{path}: no code and text in '{section}'")
    return recipes


def tokens(text):
    """TEXT without its whitespace and its #include lines."""
    return re.sub(r"\s+", "", re.sub(r"(?m)^#include.*$", "", text))


def check_header(header, recipes):
    """Each recipe copied into HEADER is that recipe's helpers."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    copies = re.findall(
        r"From README\.md's recipe \"([^\"]+)\"[^\n]*?\*/\n(.*?)\n[^\n]*End of the recipe\.",
        text,
        re.S,
    )
    if not copies:
        sys.exit(f"{header}: no recipe of README.md in it")
    # A recipe of several examples has its helpers before the first.
    helpers = {}
    for title, h, *_ in recipes:
        helpers[title] = helpers.get(title, "") + "".join(code for _, code in h)
    for title, copy in copies:
        if title not in helpers:
            sys.exit(f"{header}: README.md has no recipe \"{title}\"")
        if tokens(copy) != tokens(helpers[title]):
            sys.exit(
                f"{header}: the recipe \"{title}\" differs from README.md's "
                "(whitespace aside)"
            )


def flags_alone(name, usage):
    """For each flag the Usage block declares, a C function of the block's
    lines that declare it, passing that flag and no other."""
    _, _, body_line, body, _ = usage
    declarations = [
        (body_line + i, line)
        for i, line in enumerate(body.split("\n"))
        if re.search(r"\bconst gboolean\b", line)
    ]
    flags = []
    for _, line in declarations:
        flags += [f for f in re.findall(r"(\w+)\s*=", line) if f not in flags]
    if not flags:
        sys.exit(f"{name}: the Usage block names no flag")
    out = [f"/* Each flag of {usage[0]}, declared by its lines alone. */"]
    for flag in flags:
        function = f"gboolean passes_{flag}_alone(void)"
        out += [f"{function};", f"{function} {{"]
        for line, code in declarations:
            if re.search(rf"\b{flag}\s*=", code):
                out += [f'#line {line} "{name}"', code]
        out += [f"  return {flag};", "}", ""]
    return out


def main():
    check = sys.argv[1] == "--check"
    readme, rest = sys.argv[1 + check], sys.argv[2 + check :]
    with open(readme, encoding="utf-8") as f:
        lines = f.read().split("\n")
    recipes = []
    for section in SECTIONS:
        recipes += read_section(readme, lines, section)
    if check:
        for header in rest:
            check_header(header, recipes)
            print(f"ok: {header} holds README.md's recipes")
        return
    output = rest[0]
    name = readme.replace("\\", "\\\\").replace('"', '\\"')
    out = [
        "/* Made from the code of README.md by extract-recipes.py. */",
        "#include <xmltag.h>",
        "",
        "#include <stdio.h>",
        "#include <string.h>",
        "",
    ]
    for n, (title, helpers, body_line, body, expected) in enumerate(recipes, 1):
        out.append(f"/* {n}: {title} */")
        for line, code in helpers:
            out += [f'#line {line} "{name}"', code]
        body = body.split("\n")
        includes = 0
        while includes < len(body) and body[includes].startswith("#include"):
            includes += 1
        if includes:
            out += [f'#line {body_line} "{name}"'] + body[:includes]
        out += [
            f"static GString *recipe_{n}(void) {{",
            f'#line {body_line + includes} "{name}"',
            "\n".join(body[includes:]) + "  return xml;",
            "}",
            f"static const char expected_{n}[] =",
            f"    {c_string(expected)};",
            "",
        ]
    out += flags_alone(name, recipes[0])
    out += [
        "struct recipe {",
        "  const char *title;",
        "  GString *(*write)(void);",
        "  const char *expected;",
        "};",
        "",
        "int main(int argc, char **argv) {",
        "  static const struct recipe recipes[] = {",
    ]
    for n, (title, *_rest) in enumerate(recipes, 1):
        out.append(f"      {{{c_string(title)}, recipe_{n}, expected_{n}}},")
    out += [
        "  };",
        "  int failed = 0;",
        "",
        "  for (size_t i = 0; i < sizeof recipes / sizeof *recipes; i++) {",
        "    GString *xml;",
        "    int ok;",
        "",
        "    if (argc > 1 && strcmp(argv[1], recipes[i].title) != 0)",
        "      continue;",
        "    xml = recipes[i].write();",
        "    if (argc > 1) {",
        "      fputs(xml->str, stdout);",
        "      g_string_free(xml, TRUE);",
        "      return 0;",
        "    }",
        "    ok = strcmp(xml->str, recipes[i].expected) == 0;",
        '    printf("%s: %s\\n", ok ? "ok" : "FAIL", recipes[i].title);',
        "    if (!ok) {",
        '      printf("README.md says it gives:\\n%s", recipes[i].expected);',
        '      printf("it gives:\\n%s", xml->str);',
        "      failed++;",
        "    }",
        "    g_string_free(xml, TRUE);",
        "  }",
        "  if (argc > 1) {",
        '    fprintf(stderr, "README.md has no code titled \\"%s\\"\\n", argv[1]);',
        "    return 2;",
        "  }",
        "  return failed != 0;",
        "}",
        "",
    ]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
