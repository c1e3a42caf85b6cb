#!/usr/bin/env bash
# The Debian packages end to end: builds them from a finished build folder,
# checks their names, dependencies and contents, unpacks them into a
# scratch root with dpkg-deb -x, and builds and runs a C program against
# the unpacked library twice: through pkg-config and through CMake's
# find_package. Nothing is installed on the machine.
#
#   package_test.sh BUILD_DIR CONSUMER_SOURCE_DIR LIB_PACKAGE VERSION LIBDIR
# (LIBDIR: the library folder below the prefix, lib or lib/<multiarch>)
set -euo pipefail
build=$1
consumer=$2
libpkg=$3
version=$4
libdir=/usr/$5
scratch=$(mktemp -d "${TMPDIR:-/tmp}/docstruct-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
fail() { echo "package test: $*" >&2; exit 1; }

echo "== packages"
(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/debs" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
arch=$(dpkg --print-architecture)
lib=$scratch/debs/${libpkg}_${version}_$arch.deb
dev=$scratch/debs/libdocstruct-dev_${version}_$arch.deb
tools=$scratch/debs/docstruct-tools_${version}_$arch.deb
for deb in "$lib" "$dev" "$tools"; do
  [ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$scratch/debs")"
done

# Control fields: the dev package needs exactly this library; the library
# and the tool name their shared-library dependencies.
[ "$(dpkg-deb -f "$lib" Package)" = "$libpkg" ] || fail "library package name"
dpkg-deb -f "$dev" Depends | grep -qF "$libpkg (= $version)" || fail "dev Depends: $(dpkg-deb -f "$dev" Depends)"
dpkg-deb -f "$lib" Depends | grep -q 'libc6' || fail "library Depends: $(dpkg-deb -f "$lib" Depends)"
dpkg-deb -f "$tools" Depends | grep -q 'libc6' || fail "tools Depends: $(dpkg-deb -f "$tools" Depends)"
dpkg-deb --ctrl-tarfile "$lib" | tar -t | grep -q 'shlibs' || fail "library package without shlibs"

# Contents: each file in the package it belongs to.
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
expect() {  # DEB PATTERN...
  local deb=$1 list
  shift
  list=$(contents "$deb")
  for p in "$@"; do
    grep -qE "^$p\$" <<<"$list" || fail "$(basename "$deb") lacks $p; it holds:"$'\n'"$list"
  done
}
soname=libdocstruct.so.${version%%.*}
expect "$lib" "$libdir/libdocstruct\.so\.$version" "$libdir/$soname"
expect "$dev" /usr/include/docstruct/docstruct.h $libdir/libdocstruct\.so \
  $libdir/pkgconfig/docstruct\.pc $libdir/cmake/docstruct/docstructConfig\.cmake \
  $libdir/cmake/docstruct/docstructConfigVersion\.cmake $libdir/cmake/docstruct/docstructTargets\.cmake
expect "$tools" /usr/bin/docstruct /usr/share/man/man1/docstruct\.1\.gz
if contents "$lib" | grep -qE '\.h$|\.pc$|/bin/'; then fail "the library package holds more than the library"; fi

echo "== unpacked into $root"
for deb in "$lib" "$dev" "$tools"; do dpkg-deb -x "$deb" "$root"; done
readelf -d "$root$libdir/libdocstruct.so.$version" | grep -qF "(SONAME)             Library soname: [$soname]" ||
  fail "soname is not $soname"
exports=$(nm -D --defined-only "$root$libdir/$soname" | awk '$2 == "T" {print $3}' | sort | tr '\n' ' ')
[ "$exports" = "SafeFreeNodes UnderstandDocStruct " ] || fail "exported functions: $exports"
"$root/usr/bin/docstruct" --version | grep -q "^docstruct $version\$" || fail "docstruct --version"
gzip -dc "$root/usr/share/man/man1/docstruct.1.gz" | grep -q '^\.TH DOCSTRUCT "1"' || fail "manual page"
gzip -dc "$root/usr/share/man/man1/docstruct.1.gz" | grep -q 'tesseract page.png out tsv' ||
  fail "manual page without the subcommands' help"

run() {  # PROGRAM: runs it against the unpacked library only
  local out
  out=$(LD_LIBRARY_PATH=$root$libdir "$1")
  grep -qE '^[0-9]+ nodes: 0 ' <<<"$out" || fail "$1 printed: $out"
  LD_LIBRARY_PATH=$root$libdir ldd "$1" | grep -qF "$root$libdir/$soname" || fail "$1 does not load the unpacked library"
  echo "$out"
}

echo "== through pkg-config"
export PKG_CONFIG_LIBDIR=$root$libdir/pkgconfig
flags=$(pkg-config --cflags --libs docstruct)
[ "$(pkg-config --modversion docstruct)" = "$version" ] || fail "pkg-config version"
incdir=$(pkg-config --variable=includedir docstruct)
[ "$(realpath "$incdir")" = "$(realpath "$root/usr/include")" ] || fail "pkg-config includedir $incdir"
# shellcheck disable=SC2086
cc -std=c11 -Wall -Werror "$consumer/main.c" $flags -o "$scratch/with-pkg-config"
run "$scratch/with-pkg-config"

echo "== through find_package"
cmake -S "$consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$root/usr" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$scratch/consumer.log" 2>&1 ||
  { cat "$scratch/consumer.log" >&2; fail "configuring the consumer failed"; }
grep -qF "docstruct $version from $root$libdir/cmake/docstruct" "$scratch/consumer.log" ||
  fail "find_package did not take the unpacked package: $(grep 'docstruct ' "$scratch/consumer.log")"
cmake --build "$scratch/consumer" >>"$scratch/consumer.log" 2>&1 ||
  { cat "$scratch/consumer.log" >&2; fail "building the consumer failed"; }
run "$scratch/consumer/consumer"
echo "== packages pass"
