#!/usr/bin/env bash
# Copies the browser libraries the page loads from node_modules (installed by `npm ci` at the versions
# package-lock.json locks) into web/vendor/, each with its licence and a VERSION file.
#   scripts/vendor.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# package folder in node_modules | folder under web/vendor | licence file | files the page loads
vendored=(
  "chart.js|chart.js|LICENSE.md|dist/chart.js dist/chunks/helpers.dataset.js"
  "@kurkle/color|kurkle-color|LICENSE|dist/color.esm.js"
)

for entry in "${vendored[@]}"; do
  IFS='|' read -r package folder licence files <<<"$entry"
  from="node_modules/$package"
  [ -f "$from/package.json" ] || { echo "vendor.sh: $from is missing; run npm ci first" >&2; exit 1; }
  to="web/vendor/$folder"
  rm -rf "$to"
  mkdir -p "$to"
  cp "$from/$licence" "$to/$licence"
  for file in $files; do
    target="$to/${file#dist/}"
    mkdir -p "$(dirname "$target")"
    cp "$from/$file" "$target"
  done
  node -e 'process.stdout.write(require(process.argv[1]).version + "\n")' "$root/$from/package.json" >"$to/VERSION"
  echo "vendored $package $(cat "$to/VERSION") into $to"
done
