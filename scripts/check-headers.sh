#!/usr/bin/env bash
# Compiles every public header on its own (a source holding nothing but its
# #include, with -fsyntax-only), so a header that leans on what its includer
# happened to include fails here rather than in the next file that uses it. Unity
# batches hide such faults in the build itself.
#
# Headers are found by glob: every *.hpp below an include/ folder of the checkout
# (libraries' include/, testing/include/, fake/include/). Each include folder is
# checked with the include paths and definitions of the smallest compile command
# of BUILD_DIR/compile_commands.json that has it on its path: normally the
# library's own target, so a header may use only what its library links, and never
# a library's private src/ folder. Needs a configured BUILD_DIR (generated headers
# are written at configure time), not a built one.
#
# usage: scripts/check-headers.sh [BUILD_DIR]   (default build/plain, else build/asan)
# JOBS sets the parallel compiles (default: the cores this process may use).
set -euo pipefail
source "$(dirname "$0")/env.sh"

build=${1:-}
if [ -z "$build" ]; then
  for candidate in build/plain build/asan; do
    [ -f "$candidate/compile_commands.json" ] && { build=$candidate; break; }
  done
fi
if [ -z "$build" ] || [ ! -f "$build/compile_commands.json" ]; then
  echo "usage: $0 [BUILD_DIR]   (a configured build directory with compile_commands.json)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per header: the compiler, its flags and the header's include name,
# separated by tabs.
python3 - "$root" "$build/compile_commands.json" >"$work/jobs" <<'EOF'
import json, os, pathlib, shlex, subprocess, sys

root = pathlib.Path(sys.argv[1])
commands = json.load(open(sys.argv[2]))

def is_private(path):
    p = pathlib.Path(path)
    return p.name == "src" and root in p.parents

def flags_of(entry):
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    compiler = words[0]
    if os.path.basename(compiler) == "ccache":
        words = words[1:]
        compiler = words[0]
    keep, includes, i = [], set(), 1
    while i < len(words):
        w = words[i]
        if w in ("-I", "-isystem", "-D") and i + 1 < len(words):
            w, i = w + words[i + 1], i + 1
        i += 1
        if w.startswith("-I"):
            # A library's private src/ is on its own path, never on its users'.
            if is_private(w[2:]): continue
            includes.add(w[2:])
        if w.startswith(("-I", "-D", "-std=", "-isystem")):
            keep.append(w)
    return compiler, keep, includes

entries = [flags_of(e) for e in commands]
tracked = subprocess.run(["git", "-C", str(root), "ls-files", "--cached", "--others", "--exclude-standard"],
                         capture_output=True, text=True, check=True).stdout.split("\n")
by_root = {}
for name in tracked:
    if not name.endswith(".hpp") or "/include/" not in "/" + name: continue
    head, _, rest = ("/" + name).partition("/include/")
    include_root = str(root / head.lstrip("/") / "include") if head else str(root / "include")
    by_root.setdefault(include_root, []).append(rest)

missing = []
for include_root, headers in sorted(by_root.items()):
    users = [e for e in entries if include_root in e[2]]
    if not users:
        missing.append(include_root)
        continue
    compiler, flags, _ = min(users, key=lambda e: (len(e[2]), len(e[1])))
    for header in sorted(headers):
        print("\t".join([compiler, " ".join(shlex.quote(f) for f in flags), header]))
for include_root in missing:
    print(f"check-headers: no compile command has {include_root} on its path; its headers are not checked",
          file=sys.stderr)
EOF

count=$(wc -l <"$work/jobs")
# Each job prints nothing on success, and the header's name and the compiler's
# words on failure.
check_one() {
  local compiler flags header out
  IFS=$'\t' read -r compiler flags header <<<"$1"
  if ! out=$(printf '#include "%s"\n' "$header" |
             eval "\"$compiler\" -x c++ -fsyntax-only -Wall -Wextra -Wno-maybe-uninitialized $flags -" 2>&1); then
    printf '== %s\n%s\n' "$header" "$out"
  elif [ -n "$out" ]; then
    printf '== %s (warnings)\n%s\n' "$header" "$out"
  fi
}
export -f check_one

jobs=${JOBS:-$(nproc)}
tr '\n' '\0' <"$work/jobs" | xargs -0 -P "$jobs" -I{} bash -c 'check_one "$1"' _ {} >"$work/report"

if [ -s "$work/report" ]; then
  cat "$work/report"
  echo "check-headers: $(grep -c '^== ' "$work/report") of $count headers do not compile on their own" >&2
  exit 1
fi
echo "check-headers: $count headers compile on their own"
