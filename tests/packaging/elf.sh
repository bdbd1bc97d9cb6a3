# Sourced by the object checks. elf_field FILE FIELD: the FIELD (Type,
# Class, Machine) of FILE's ELF header, as readelf ($READELF) names it.
elf_field() {
  "${READELF:-readelf}" -h "$1" | sed -n "s/^ *$2: *//p"
}
