# What installing puts under a prefix, one path a line, sorted. Source it.
# expected_files <prefix> <app id>
expected_files() {
  local prefix="$1" id="$2"
  {
    echo "$prefix/bin/kavex-client"
    echo "$prefix/bin/kavex-sim"
    echo "$prefix/share/applications/$id.desktop"
    for s in 128 16 256 32 48 64; do echo "$prefix/share/icons/hicolor/${s}x$s/apps/$id.png"; done
    echo "$prefix/share/metainfo/$id.metainfo.xml"
  } | sort
}
