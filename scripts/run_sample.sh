#!/usr/bin/env bash
# Builds the command-line tool and analyses the embedded sample page: the
# structure is printed as an indented tree and drawn into sample.svg.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" --target docstruct_cli >/dev/null
tool=build/tools/docstruct
"$tool" analyze --sample
"$tool" analyze --sample --format svg -o sample.svg
echo "wrote sample.svg"
