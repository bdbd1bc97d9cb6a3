# Sourced by the scripts that test in minimal Debian chroots: makes them
# with mmdebstrap from the Debian mirror this machine's apt sources name,
# keeps each as a tarball in $XMLTAG_CHROOT_CACHE (default
# /var/cache/xmltag-chroots), unpacks a fresh copy of one for each use,
# mounts what programs inside need, and undoes every mount and removes
# every copy on exit. Needs root.

chroot_cache=${XMLTAG_CHROOT_CACHE:-/var/cache/xmltag-chroots}

# The Debian mirror of this machine's apt sources, security archive aside.
debian_mirror() {
  cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
    awk '$1 == "URIs:" { for (i = 2; i <= NF; i++) print $i }
         $1 == "deb" { print $2 }' | grep -E '/debian/?$' | head -n 1 || true
}

chroot_mounted=()
chroot_unmount_all() {
  local i
  for ((i = ${#chroot_mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${chroot_mounted[$i]}" 2>/dev/null || true
  done
  chroot_mounted=()
}
chroot_copies=()
chroot_cleanup() {
  chroot_unmount_all
  # Unmounted first: nothing of the machine's /dev, /proc or /sys is left
  # inside a copy, and --one-file-system keeps it so if one was.
  [ ${#chroot_copies[@]} -eq 0 ] || rm -rf --one-file-system "${chroot_copies[@]}"
  chroot_copies=()
}
trap chroot_cleanup EXIT INT TERM

chroot_mount() {
  local root=$1 fs
  for fs in proc sys dev dev/pts; do
    mount --bind "/$fs" "$root/$fs"
    chroot_mounted+=("$root/$fs")
  done
}

# in_chroot ROOT COMMAND...: runs COMMAND inside, in a clean environment.
in_chroot() {
  local root=$1
  shift
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

# chroot_tarball NAME RELEASE [PACKAGE...]: the tarball
# $chroot_cache/NAME.TAR (.tar, or .tar.gz where $chroot_format says
# tar.gz) of a minimal RELEASE with PACKAGEs installed, made once and kept,
# and made afresh when asked for another list of packages than it was made
# with (kept beside it in NAME.packages); sets chroot_tarball to its path.
chroot_format=tar
chroot_tarball() {
  local name=$1 release=$2
  shift 2
  local tarball=$chroot_cache/$name.$chroot_format mirror list opts=()
  # Made beside it, then put in its place: mmdebstrap takes the tarball's
  # compression from the name's end.
  local made=$chroot_cache/$name.new.$chroot_format
  list=$(printf '%s\n' "$release" "$@" | sort -u)
  chroot_tarball=$tarball
  if [ -e "$tarball" ] &&
    [ "$(cat "$chroot_cache/$name.packages" 2>/dev/null)" = "$list" ]; then
    return 0
  fi
  mirror=$(debian_mirror)
  [ -n "$mirror" ] || {
    echo "no Debian mirror in the apt sources" >&2
    exit 1
  }
  echo "==> changing this machine: a minimal Debian $release made with" \
    "mmdebstrap from $mirror${*:+, with $*}, kept in $tarball"
  need_packages mmdebstrap
  mkdir -p "$chroot_cache"
  # Debian's archive signs unstable's index for a week at a time; a mirror
  # that lags serves it past that date, and apt refuses it unless told not
  # to look (mmdebstrap keeps the option in the chroot's apt.conf.d). Only
  # there: a stable release's index has no end.
  case $release in
  sid | unstable) opts+=(--aptopt='Acquire::Check-Valid-Until "false"') ;;
  esac
  # A package named PACKAGE:ARCH makes ARCH a foreign architecture inside.
  local arches
  arches=$(printf '%s\n' "$@" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' | sort -u |
    paste -sd, -)
  [ -z "$arches" ] || opts+=(--architectures="$(dpkg --print-architecture),$arches")
  # The package lists stay, so that apt inside can install the packages
  # being tested with their dependencies.
  if ! mmdebstrap --variant=minbase \
    --skip=cleanup/apt/lists "${opts[@]}" \
    ${*:+--include="$(IFS=,; echo "$*")"} \
    "$release" "$made" "$mirror" >"$chroot_cache/$name.log" 2>&1; then
    tail -n 20 "$chroot_cache/$name.log" >&2
    rm -f "$made"
    exit 1
  fi
  mv "$made" "$tarball"
  echo "$list" >"$chroot_cache/$name.packages"
}

# chroot_prepare NAME RELEASE PACKAGE...: a fresh copy, under /var/tmp, of
# the chroot chroot_tarball keeps, removed on exit; sets chroot_root to its
# path. (Not in a subshell: the mounts and the copy must be undone here.)
chroot_prepare() {
  chroot_tarball "$@"
  chroot_root=$(mktemp -d "/var/tmp/xmltag-$1.XXXXXX")
  chroot_copies+=("$chroot_root")
  tar -C "$chroot_root" -xf "$chroot_tarball"
}

# The unshare modes of sbuild and autopkgtest map root inside to the
# subordinate IDs that /etc/subuid and /etc/subgid give root outside, and
# refuse to start without them.
need_subordinate_ids() {
  local ids
  for ids in /etc/subuid /etc/subgid; do
    if ! grep -q '^root:' "$ids" 2>/dev/null; then
      echo "==> changing this machine: subordinate IDs for root in $ids"
      echo 'root:1000000:65536' >>"$ids"
    fi
  done
}
