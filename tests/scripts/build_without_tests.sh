#!/bin/sh
# BUILD_TESTING=OFF on a machine without GoogleTest or Google Benchmark (both made
# unfindable): the project must configure, with the game and its tools and no test.
# Only configures: building the game is what the rest of the suite already does.
# Arguments: the source folder, cmake, the generator, then options for cmake.
src=$1 cmake=$2 generator=$3
shift 3
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT

# CMake's file API names every target of the build in its reply, one file each.
mkdir -p "$dir/.cmake/api/v1/query" && : >"$dir/.cmake/api/v1/query/codemodel-v2"
if ! "$cmake" -S "$src" -B "$dir" -G "$generator" -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON "$@" \
    >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log"
    echo "FAILED: the project does not configure with BUILD_TESTING=OFF and no GoogleTest"
    exit 1
fi
targets=$(ls "$dir/.cmake/api/v1/reply" | sed -n 's/^target-\(.*\)-[A-Za-z]*-[0-9a-f]*\.json$/\1/p')
failed=0
for target in pellani pellani-analyse pellani-bench pellani-train pellani_art; do
    printf '%s\n' "$targets" | grep -qx -- "$target" || { echo "FAILED: no target $target"; failed=1; }
done
if printf '%s\n' "$targets" | grep -q '^test_'; then
    echo "FAILED: test targets in a build without tests: $(printf '%s\n' "$targets" | grep '^test_' | tr '\n' ' ')"
    failed=1
fi
if [ -f "$dir/CTestTestfile.cmake" ]; then
    echo "FAILED: tests registered with CTest"
    failed=1
fi
exit $failed
