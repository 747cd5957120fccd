# Sourced by the upload benchmarks.
# median_time CMD...: the median wall time in seconds of CMD over $runs runs,
# after one warm-up run; the command's output is discarded.
median_time() {
  local times=()
  "$@" >/dev/null 2>&1
  for _ in $(seq "$runs"); do
    local s e
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    times+=("$(awk -v a="$s" -v b="$e" 'BEGIN {print b - a}')")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
