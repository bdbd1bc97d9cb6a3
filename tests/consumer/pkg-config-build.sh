#!/usr/bin/env bash
# Builds consumer.c, beside this script, into PROGRAM with the C compiler
# ($CC, default cc, and $LDFLAGS) and the flags pkg-config gives for
# xmltag, every warning an error: how the install check, the autopkgtest
# and the installed arm64 packages' check build their pkg-config consumer.
#
#   pkg-config-build.sh PROGRAM [PREFIX]
#
# With a sysroot (PKG_CONFIG_SYSROOT_DIR), pkg-config puts it before every
# path, before those of a PREFIX outside it too: PREFIX's are taken back.
set -euo pipefail

flags=$(pkg-config --cflags --libs xmltag)
if [ -n "${2:-}" ] && [ -n "${PKG_CONFIG_SYSROOT_DIR:-}" ]; then
  flags=${flags//$PKG_CONFIG_SYSROOT_DIR$2/$2}
fi
echo "pkg-config --cflags --libs xmltag: $flags"
# shellcheck disable=SC2086 # the flags are words
${CC:-cc} -Wall -Wextra -Werror ${LDFLAGS:-} -o "$1" \
  "$(dirname "$0")/consumer.c" $flags
