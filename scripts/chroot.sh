# Sourced by the scripts that test in minimal Debian chroots: makes them
# with debootstrap from the Debian mirror this machine's apt sources name,
# keeps them in $XMLTAG_CHROOT_CACHE (default /var/cache/xmltag-chroots),
# mounts what programs inside need, and undoes every mount on exit.
# Needs root.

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
trap chroot_unmount_all EXIT INT TERM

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

# chroot_prepare NAME RELEASE PACKAGE...: the chroot $chroot_cache/NAME of
# RELEASE with PACKAGEs installed, made once and kept (packages added to the
# list later are installed into the kept chroot); sets chroot_root to its
# path. (Not in a subshell: the mounts it makes must be undone here.)
chroot_prepare() {
  local name=$1 release=$2
  shift 2
  local root=$chroot_cache/$name mirror missing=() pkg
  chroot_root=$root
  if [ ! -e "$root/.xmltag-ready" ]; then
    mirror=$(debian_mirror)
    [ -n "$mirror" ] || {
      echo "no Debian mirror in the apt sources" >&2
      exit 1
    }
    echo "==> changing this machine: a minimal Debian $release made with" \
      "debootstrap from $mirror, kept in $root"
    rm -rf "$root"
    mkdir -p "$chroot_cache"
    debootstrap --variant=minbase "$release" "$root" "$mirror" \
      >"$chroot_cache/$name.log" 2>&1 || {
      tail -n 20 "$chroot_cache/$name.log" >&2
      exit 1
    }
    # Debian's archive signs unstable's index for a week at a time; a
    # mirror that lags serves it past that date, and apt refuses it unless
    # told not to look. Only there: a stable release's index has no end.
    case $release in
    sid | unstable)
      echo 'Acquire::Check-Valid-Until "false";' \
        >"$root/etc/apt/apt.conf.d/99xmltag-valid-until"
      ;;
    esac
    touch "$root/.xmltag-ready"
  fi
  for pkg in "$@"; do
    in_chroot "$root" dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null |
      grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "==> $name: installing ${missing[*]}"
    chroot_mount "$root"
    in_chroot "$root" apt-get update -q >/dev/null
    in_chroot "$root" apt-get install -y -q --no-install-recommends \
      "${missing[@]}"
    in_chroot "$root" apt-get clean
    chroot_unmount_all
  fi
}
