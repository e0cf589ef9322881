#!/usr/bin/env bash
# Builds the web build's libraries (SDL2, SQLite, libcrypto) with emscripten from
# Debian's source packages, into a cache outside the clone. Emscripten's own ports
# download at build time, which fails offline; Debian's sources come through the
# apt mirror this machine already uses.
#
# Idempotent: each library is built once per version (and emscripten version);
# a missing or stale one is rebuilt. Prints the prefix to stdout on success.
set -euo pipefail

SDL2_VERSION=2.26.5+dfsg-1
SQLITE_VERSION=3.40.1-2+deb12u2
OPENSSL_VERSION=3.0.20-1~deb12u2

cache="${FARM_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/farm-web}"
emver=$(emcc -dumpversion 2>/dev/null || emcc --version | head -n 1 | awk '{print $NF}')
prefix="$cache/prefix-em$emver"
jobs=$(nproc 2>/dev/null || echo 2)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
mkdir -p "$cache/src" "$prefix/lib" "$prefix/include"

# A private apt configuration with deb-src lines for the mirrors the system's
# sources name; the system's own configuration is never changed.
apt_ready=0
apt_setup() {
  [ "$apt_ready" = 1 ] && return
  local dir="$cache/apt"
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
  python3 - "$dir/sources.list" <<'EOF'
import glob, sys
lines = []
for f in sorted(glob.glob('/etc/apt/sources.list.d/*.sources')):
    for block in open(f).read().split('\n\n'):
        d = {}
        for l in block.splitlines():
            if l.lstrip().startswith('#') or ':' not in l:
                continue
            k, v = l.split(':', 1)
            d[k.strip()] = v.strip()
        if 'deb' in d.get('Types', '').split() and 'URIs' in d:
            opt = f"[signed-by={d['Signed-By']}] " if 'Signed-By' in d else ''
            for s in d.get('Suites', '').split():
                lines.append(f"deb-src {opt}{d['URIs']} {s} {d.get('Components', 'main')}")
try:
    for l in open('/etc/apt/sources.list'):
        l = l.strip()
        if l.startswith('deb '):
            lines.append('deb-src ' + l[4:])
except FileNotFoundError:
    pass
open(sys.argv[1], 'w').write('\n'.join(lines) + '\n')
EOF
  APT_OPTS=(-o "Dir::Etc::SourceList=$dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache" -o APT::Sandbox::User=root)
  apt-get "${APT_OPTS[@]}" update -qq >&2
  apt_ready=1
}

# fetch PACKAGE VERSION -> path of the unpacked upstream tree
fetch() {
  local pkg=$1 ver=$2 up=${2%-*}
  local dest="$cache/src/$pkg-$ver"
  if [ ! -f "$dest/.unpacked" ]; then
    apt_setup
    rm -rf "$dest" && mkdir -p "$dest"
    (cd "$dest" && apt-get "${APT_OPTS[@]}" source -qq --download-only "$pkg=$ver" >&2)
    local orig
    orig=$(ls "$dest"/"${pkg}_${up}".orig.tar.* | grep -v '\.asc$' | head -n 1)
    tar -xf "$orig" -C "$dest"
    touch "$dest/.unpacked"
  fi
  find "$dest" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

stamp_ok() { [ -f "$prefix/.$1" ] && [ "$(cat "$prefix/.$1")" = "$2" ]; }

if ! stamp_ok sdl2 "$SDL2_VERSION"; then
  src=$(fetch libsdl2 "$SDL2_VERSION")
  rm -rf "$cache/build-sdl2"
  emcmake cmake -S "$src" -B "$cache/build-sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >&2
  cmake --build "$cache/build-sdl2" -j "$jobs" >&2
  cmake --install "$cache/build-sdl2" >&2
  echo "$SDL2_VERSION" >"$prefix/.sdl2"
fi

if ! stamp_ok sqlite "$SQLITE_VERSION"; then
  src=$(fetch sqlite3 "$SQLITE_VERSION")
  b="$cache/build-sqlite"
  rm -rf "$b" && mkdir -p "$b"
  # The amalgamation is generated from the full tree (needs tclsh), then built alone.
  (cd "$b" && "$src/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >&2)
  emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_DEPRECATED
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
  echo "$SQLITE_VERSION" >"$prefix/.sqlite"
fi

if ! stamp_ok openssl "$OPENSSL_VERSION"; then
  src=$(fetch openssl "$OPENSSL_VERSION")
  b="$cache/build-openssl"
  rm -rf "$b" && cp -a "$src" "$b"
  (cd "$b" && CC=emcc AR=emar RANLIB=emranlib ./Configure linux-generic32 no-asm no-threads no-shared \
     no-dso no-engine no-tests no-ui-console no-sock no-afalgeng no-secure-memory \
     --prefix="$prefix" --openssldir="$prefix/ssl" >&2 &&
   make -j "$jobs" build_generated >&2 && make -j "$jobs" libcrypto.a >&2)
  cp "$b/libcrypto.a" "$prefix/lib/"
  rm -rf "$prefix/include/openssl" && cp -r "$b/include/openssl" "$prefix/include/"
  echo "$OPENSSL_VERSION" >"$prefix/.openssl"
fi

echo "$prefix"
