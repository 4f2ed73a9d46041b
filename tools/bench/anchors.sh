# Sourced by the benchmark scripts that time ours against other programs.
# need_anchors TOOL...: stops, saying how to get it, unless each is installed.
need_anchors() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is needed as the comparison anchor: apt-get install $tool" >&2; exit 1; }
  done
}
