#!/usr/bin/env python3
"""Derives the names that a phone's shared library exports on ARM from the
platform's sources at one commit, and prints them one a line, sorted.

    derive_names.py GIT_DIR COMMIT DIR MODULE > NAMES

e.g. bionic's "libc libc" (libc.so) or system/core's "liblog liblog". It
reads DIR/Android.mk the way the platform's build reads it for
TARGET_ARCH=arm, takes the sources of the shared library MODULE (with the
static libraries it includes whole), and collects from them:
  - the entry points of the assembly files (ENTRY(name), .globl name), the
    system call stubs among them;
  - every function and variable that a C or C++ source defines at file
    scope without `static` or a hidden visibility;
  - the names made by __weak_alias / __strong_alias.
Only git show is used; nothing is written but what the caller redirects.
The build does not run this: its output is committed, and the build reads
that copy.
"""

import re
import subprocess
import sys

git_dir, commit, top, module = sys.argv[1:5]


def show(path):
    return subprocess.run(["git", "--git-dir", git_dir, "show", f"{commit}:{path}"],
                          check=True, capture_output=True, text=True, errors="replace").stdout


# --- the build file, for TARGET_ARCH=arm ---------------------------------

def make_lines(text):
    """Logical lines: continuations joined, comments dropped."""
    out, pending = [], ""
    for raw in text.split("\n"):
        line = raw.split("#", 1)[0] if not raw.lstrip().startswith("\t#") else ""
        if line.rstrip().endswith("\\"):
            pending += line.rstrip()[:-1] + " "
            continue
        out.append(pending + line)
        pending = ""
    return out


def expand(value, variables):
    previous = None
    while previous != value:
        previous = value
        value = re.sub(r"\$\((\w+)\)", lambda m: variables.get(m.group(1), ""), value)
        value = re.sub(r"\$\(strip ([^()]*)\)", lambda m: m.group(1).strip(), value)
        value = re.sub(r"\$\((call )?my-dir\)", variables.get("TOP", ""), value)
    return value


def evaluate(condition, variables):
    m = re.match(r"(ifdef|ifndef)\s+(\w+)\s*$", condition.strip())
    if m:
        return bool(variables.get(m.group(2), "").strip()) == (m.group(1) == "ifdef")
    m = re.match(r"(ifeq|ifneq)\s*\((.*),(.*)\)\s*$", condition.strip())
    if not m:
        return False
    left = expand(m.group(2), variables).strip()
    right = expand(m.group(3), variables).strip()
    return (left == right) == (m.group(1) == "ifeq")


def module_sources(makefile, variables):
    """The sources of every module, by LOCAL_MODULE and kind."""
    modules = {}
    local = {}
    stack = []
    for line in make_lines(makefile):
        stripped = line.strip()
        if stripped.startswith(("ifeq", "ifneq", "ifdef", "ifndef")):
            stack.append(evaluate(stripped, variables))
            continue
        if stripped == "else":
            stack[-1] = not stack[-1]
            continue
        if stripped.startswith("endif"):
            stack.pop()
            continue
        if not all(stack):
            continue
        if stripped.startswith("include $(CLEAR_VARS)"):
            local = {}
            continue
        m = re.match(r"include \$\((BUILD_\w+)\)", stripped)
        if m:
            modules[(local.get("LOCAL_MODULE", "").strip(), m.group(1))] = dict(local)
            continue
        m = re.match(r"-?include\s+(\S+)$", stripped)
        if m:
            path = expand(m.group(1), {**variables, **local})
            if path.endswith(".mk"):  # not the build's generated dependency files
                modules.update(module_sources(show(path), variables))
            continue
        m = re.match(r"([\w]+)\s*(:=|\+=|=)\s*(.*)$", stripped)
        if not m:
            continue
        name, op, value = m.groups()
        target = local if name.startswith("LOCAL_") else variables
        value = expand(value, {**variables, **local})
        target[name] = (target.get(name, "") + " " + value) if op == "+=" else value
    return modules


variables = {"TARGET_ARCH": "arm", "TOP": top}
modules = module_sources(show(f"{top}/Android.mk"), variables)


def files_of(name, kind, seen):
    module = modules[(name, kind)]
    files = module.get("LOCAL_SRC_FILES", "").split()
    for whole in module.get("LOCAL_WHOLE_STATIC_LIBRARIES", "").split():
        if whole not in seen:
            seen.add(whole)
            files += files_of(whole, "BUILD_STATIC_LIBRARY", seen)
    return files


sources = sorted(set(re.sub(r"\.arm$", "", f) for f in files_of(module, "BUILD_SHARED_LIBRARY", set())))

# --- names defined by the sources ----------------------------------------

KEYWORDS = {"if", "while", "for", "switch", "return", "sizeof", "__attribute__", "__typeof__",
            "defined", "__asm__", "asm"}


KNR_HEAD = re.compile(r"\b\w+\s*\(\s*\w+(\s*,\s*\w+)*\s*\)\s*(?!__|asm\b)[A-Za-z_]\w*[^;()]*$")


def strip_c(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"\\\n", " ", text)  # a macro's continued lines
    text = re.sub(r"//[^\n]*", " ", text)
    text = re.sub(r"\"(\\.|[^\"\\])*\"", '""', text)
    text = re.sub(r"'(\\.|[^'\\])*'", "''", text)
    # Preprocessor lines; #if 0 blocks dropped.
    lines, skip = [], 0
    for line in text.split("\n"):
        s = line.strip()
        if skip:
            if re.match(r"#\s*if", s):
                skip += 1
            elif re.match(r"#\s*endif", s):
                skip -= 1
            elif skip == 1 and re.match(r"#\s*(else|elif)", s):
                skip = 0
            lines.append("")
            continue
        if re.match(r"#\s*if\s+0\b", s):
            skip = 1
            lines.append("")
            continue
        lines.append("" if s.startswith("#") else line)
    return "\n".join(lines)


def c_names(text):
    names = set()
    for m in re.finditer(r"__(?:weak|strong)_alias\s*\(\s*(\w+)", text):
        names.add(m.group(1))
    text = strip_c(text)
    depth, start, old_style, type_body = 0, 0, False, False
    i = 0
    while i < len(text):
        c = text[i]
        if c == "{":
            if depth == 0:
                declaration = re.sub(r"\{.*\}", " ", text[start:i], flags=re.S)
                # "static struct t { ... } name[] = {": the type's body is
                # part of the declaration that follows it.
                type_body = re.search(r"\b(struct|union|enum)(\s+\w+)?\s*$", declaration) is not None
                if not type_body:
                    name = defined_name(declaration, body=True)
                    if name:
                        names.add(name)
                old_style = False
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0 and not type_body:
                start = i + 1
        elif c == ";" and depth == 0:
            chunk = re.sub(r"\{.*\}", " ", text[start:i], flags=re.S)
            type_body = False
            # An old-style definition, "f(a, b) int a; char *b; {": its
            # parameter declarations belong to the definition.
            if old_style or KNR_HEAD.search(chunk):
                old_style = True
            else:
                for name in variable_names(chunk):
                    names.add(name)
                start = i + 1
        i += 1
    return names


def hidden(declaration):
    return re.search(r"\bstatic\b|visibility\s*\(\s*\"hidden\"|__LIBC_HIDDEN__|\btypedef\b",
                     declaration) is not None


def defined_name(declaration, body):
    d = declaration.strip()
    if not d or hidden(d) or re.search(r"\bextern\s*\"C\"\s*$", d):
        return None
    if re.match(r"^(struct|union|enum|namespace|class)\b[^(=]*$", d):
        return None
    head = d.split("=", 1)[0] if "=" in d.split("(", 1)[0] else None
    if head is not None:  # initialised variable, e.g. "int x[] = {"
        m = re.search(r"(\w+)\s*(\[[^\]]*\]\s*)*$", head.strip())
        return m.group(1) if m else None
    m = re.search(r"(\w+)\s*\(", d)
    if not m or m.group(1) in KEYWORDS:
        return None
    return m.group(1)


def variable_names(declaration):
    d = declaration.strip()
    if not d or hidden(d) or re.match(r"^extern\b", d) or "(" in d.split("=", 1)[0]:
        return []
    if re.match(r"^(struct|union|enum)\s+\w+\s*$", d):
        return []
    out = []
    for part in d.split(","):
        part = part.split("=", 1)[0].strip()
        m = re.search(r"(\w+)\s*(\[[^\]]*\]\s*)*$", part)
        if m and m.group(1) not in KEYWORDS and not re.match(r"^\d", m.group(1)):
            out.append(m.group(1))
    # A lone word ("__BEGIN_DECLS") is a macro, not a definition.
    return out if len(d.split()) > 1 else []


def asm_names(text):
    names = set(re.findall(r"\bENTRY\s*\(\s*(\w+)\s*\)", text))
    names |= set(re.findall(r"^\s*\.globa?l\s+(\w+)", text, flags=re.M))
    return names


names = set()
for path in sources:
    text = show(f"{top}/{path}")
    names |= asm_names(text) if path.endswith(".S") else c_names(text)

# Macros that stand for a name (#define VFSCANF vfscanf) are not names.
names = {n for n in names if not n.isupper()}
for n in sorted(names):
    print(n)
