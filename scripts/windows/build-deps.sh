#!/usr/bin/env bash
# Cross-builds the libraries the Windows program links statically (zlib, PCRE2, utf8proc, SQLite, curl with
# Schannel, wxWidgets MSW, GoogleTest) from Debian's source packages into $CRATEWISE_MINGW_PREFIX. Each
# finished library leaves a stamp there, so a second run only checks the stamps.
# Usage: scripts/windows/build-deps.sh [--no-wx]
set -euo pipefail
source "$(dirname "$0")/env.sh"

with_wx=1
[ "${1:-}" = "--no-wx" ] && with_wx=0

prefix=$CRATEWISE_MINGW_PREFIX
stamps=$prefix/stamps
work=$prefix/work
apt_dir=$prefix/apt
mkdir -p "$stamps" "$work" "$prefix/include" "$prefix/lib/pkgconfig"

# Several checkouts on one machine share the folder: one build at a time, the others wait for its stamps.
exec 9>"$prefix/lock"
if ! flock -n 9; then
    cw_log "waiting for another build of the dependencies to finish"
    flock 9
fi

# Source versions known to download. The security archive keeps only its newest upload, so a pin there can
# vanish; the newest version apt knows is the fallback.
declare -A pins=(
    [zlib]="1:1.2.13.dfsg-1"
    [pcre2]="10.42-1"
    [utf8proc]="2.8.0-1"
    [sqlite3]="3.40.1-2+deb12u2 3.40.1-2+deb12u1 3.40.1-2"
    [curl]="7.88.1-10+deb12u15 7.88.1-10+deb12u12"
    [wxwidgets3.2]="3.2.2+dfsg-2"
    [cpp-httplib]="0.11.4+ds-1+deb12u1 0.11.4+ds-1"
)

export CC=$cw_host-gcc-posix CXX=$cw_host-g++-posix

# A private apt configuration: only our deb-src entries, our own lists and cache, the system's left untouched.
apt_opts=(-o APT::Sandbox::User=root -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d" -o Dir::Etc::sourcelist=/dev/null
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1)
prepare_apt() {
    [ -f "$work/apt-updated" ] && return
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    # The same archives the system installs from, as source entries.
    local system_sources=/etc/apt/sources.list.d/debian.sources
    [ -f "$system_sources" ] || { cw_log "no $system_sources to take the source archives from"; exit 1; }
    sed -e 's/^Types:.*/Types: deb-src/' "$system_sources" >"$apt_dir/sources.list.d/cratewise-src.sources"
    cw_log "updating the private source lists"
    apt-get "${apt_opts[@]}" update -qq
    touch "$work/apt-updated"
}

# Downloads and unpacks a source package into $work; prints the unpacked folder.
fetch_source() {
    local pkg=$1 dir=$work/src-$1
    prepare_apt
    rm -rf "$dir" && mkdir -p "$dir"
    local got=0 version
    for version in ${pins[$pkg]} ""; do
        local spec=$pkg
        [ -n "$version" ] && spec="$pkg=$version"
        if (cd "$dir" && apt-get "${apt_opts[@]}" source --download-only -qq "$spec" >/dev/null 2>&1); then
            got=1
            break
        fi
        cw_log "could not download $spec, trying the next version"
    done
    [ "$got" = 1 ] || { cw_log "no source for $pkg"; exit 1; }
    # Debian's patches stay applied: they carry the security fixes.
    (cd "$dir" && dpkg-source -x ./*.dsc unpacked >/dev/null 2>&1)
    echo "$dir/unpacked"
}

done_already() { [ -f "$stamps/$1" ]; }
mark_done() {
    touch "$stamps/$1"
    rm -rf "$work/src-$2" "$work/build-$2"
}

cmake_cross() {
    local src=$1 build=$2
    shift 2
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$cw_toolchain" \
        -DCRATEWISE_MINGW_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
    cmake --build "$build" -j "$cw_jobs" >/dev/null
    cmake --install "$build" >/dev/null
}

timed() {
    local name=$1 start=$SECONDS
    shift
    cw_log "building $name"
    "$@"
    cw_log "built $name in $((SECONDS - start)) s"
}

# On Windows a library's header marks its functions dllimport unless told it is linked statically; the .pc
# files that CMake writes leave that out.
declare_static() {
    local pc=$prefix/lib/pkgconfig/$1.pc
    grep -q -- "-D$2" "$pc" || sed -i "s|^Cflags:.*|& -D$2|" "$pc"
}

build_zlib() {
    local src
    src=$(fetch_source zlib)
    # Debian's zlib source has no Windows makefile; the library is a handful of C files.
    local obj=$work/build-zlib file
    mkdir -p "$obj"
    for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
        trees uncompr zutil; do
        "$CC" -O2 -c "$src/$file.c" -o "$obj/$file.o"
    done
    rm -f "$prefix/lib/libz.a"
    "$cw_host-ar" rcs "$prefix/lib/libz.a" "$obj"/*.o
    install -m 644 "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
    cat >"$prefix/lib/pkgconfig/zlib.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib
Name: zlib
Description: zlib compression library
Version: 1.2.13
Cflags: -I\${includedir}
Libs: -L\${libdir} -lz
EOF
}

build_pcre2() {
    local src
    src=$(fetch_source pcre2)
    cmake_cross "$src" "$work/build-pcre2" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
        -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_UNICODE=ON
    declare_static libpcre2-8 PCRE2_STATIC
}

build_utf8proc() {
    local src
    src=$(fetch_source utf8proc)
    cmake_cross "$src" "$work/build-utf8proc" -DUTF8PROC_INSTALL=ON -DUTF8PROC_ENABLE_TESTING=OFF
    # A static utf8proc must be declared so on Windows, or its header marks every function dllimport.
    cat >"$prefix/lib/pkgconfig/libutf8proc.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib
Name: libutf8proc
Description: UTF8 processing
Version: 2.8.0
Cflags: -I\${includedir} -DUTF8PROC_STATIC
Libs: -L\${libdir} -lutf8proc
EOF
}

build_sqlite3() {
    local src build=$work/build-sqlite3
    src=$(fetch_source sqlite3)
    rm -rf "$build" && mkdir -p "$build"
    # Debian's source is SQLite's whole tree: its makefile, run for this machine, writes the one-file
    # amalgamation (with tclsh), which is then compiled alone for Windows.
    (cd "$build" && CC=gcc "$src/configure" --disable-tcl >configure.log 2>&1 && make sqlite3.c sqlite3.h \
        >make.log 2>&1) || { tail -30 "$build/configure.log" "$build/make.log" 2>/dev/null; exit 1; }
    "$CC" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$build/sqlite3.c" \
        -o "$build/sqlite3.o"
    rm -f "$prefix/lib/libsqlite3.a"
    "$cw_host-ar" rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
    install -m 644 "$build/sqlite3.h" "$prefix/include/"
    cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib
Name: SQLite
Description: SQL database engine
Version: 3.40.1
Cflags: -I\${includedir}
Libs: -L\${libdir} -lsqlite3
EOF
}

build_curl() {
    local src
    src=$(fetch_source curl)
    cmake_cross "$src" "$work/build-curl" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=ON \
        -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DCURL_BROTLI=OFF \
        -DCURL_ZSTD=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
        -DCURL_DISABLE_LDAP=ON -DHTTP_ONLY=ON -DENABLE_MANUAL=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
        -DCURL_CA_PATH=none -DCURL_CA_BUNDLE=none -DENABLE_UNIX_SOCKETS=OFF
    # The generated file lists the compiler's own libraries too, and -lpthread, which CMake's pkg-config
    # import would resolve to the DLL's import library; name only what the static libcurl really needs.
    cat >"$prefix/lib/pkgconfig/libcurl.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib
Name: libcurl
Description: Library to transfer files with HTTP and HTTPS (Schannel)
Version: 7.88.1
Cflags: -I\${includedir} -DCURL_STATICLIB
Libs: -L\${libdir} -lcurl
Libs.private: -lz -lws2_32 -lcrypt32 -lbcrypt -ladvapi32 -lwinmm
EOF
}

build_googletest() {
    # The googletest package ships the sources in /usr/src/googletest.
    cmake_cross /usr/src/googletest "$work/build-googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
        -Dgtest_disable_pthreads=ON
}

# wxWidgets from --disable-all-features with only what the program uses turned on, and only the libraries it
# links (base, core, adv and the built-in regex) built and installed: a fraction of the whole library.
wx_features=(
    # Base: threads, text, files, time, logging, the registry, dynamic loading, locales.
    intl threads longlong datetime file ffile textfile textbuf streams log timer stopwatch stdpaths regkey
    exceptions dynlib dynamicloader fontenum fontmap display variant
    # Accessibility (MSAA through OLE), the clipboard, themes, bitmaps and icons.
    accessibility ole dataobj clipboard uxtheme wxdib image ico_cur imaglist
    # The controls, menus and dialogs of the window.
    menus menubar accel mousewheel tooltips validators button stattext textctrl choice combobox listbox listctrl
    checkbox radiobtn notebook statusbar scrollbar commondlg msgdlg filedlg
    # What wx's own common dialogs are made of (the file dialog's folder tree, their icons and buttons).
    treectrl bmpbutton statbmp statline statbox radiobox spinbtn checklst artstd xpm dirdlg filectrl fsvolume
    mimetype config popupwin textdlg choicedlg busyinfo caret dragimage headerctrl
)
wx_options() {
    echo --with-msw --disable-shared --enable-unicode --disable-debug --disable-all-features --with-regex=builtin \
        --without-expat --without-libpng --without-libjpeg --without-libtiff --without-zlib --without-liblzma \
        --without-opengl --disable-precomp-headers "${wx_features[@]/#/--enable-}"
}

build_wx() {
    local src build=$work/build-wx
    src=$(fetch_source wxwidgets3.2)
    rm -rf "$build" && mkdir -p "$build"
    # shellcheck disable=SC2046
    (cd "$build" && "$src/configure" --host=$cw_host --build="$(gcc -dumpmachine)" --prefix="$prefix" \
        $(wx_options) CFLAGS=-O2 CXXFLAGS=-O2 >configure.log 2>&1) ||
        { tail -30 "$build/configure.log"; exit 1; }
    make -C "$build" -j "$cw_jobs" install_wxregex install_baselib install_corelib install_advlib install-wxconfig \
        >"$build/make.log" 2>&1 || { tail -30 "$build/make.log"; exit 1; }
    # The headers and the configuration header, as the full install would lay them out.
    mkdir -p "$prefix/include/wx-3.2" "$prefix/lib/wx"
    rm -rf "$prefix/include/wx-3.2/wx" "$prefix/lib/wx/include"
    cp -r "$src/include/wx" "$prefix/include/wx-3.2/"
    cp -r "$build/lib/wx/include" "$prefix/lib/wx/"
}

# The test suites' loopback server. Debian's binary package splits the header into a shared library; the
# source holds the single header, which is all a static build needs (plain HTTP, gzip through our zlib).
build_httplib() {
    local src
    src=$(fetch_source cpp-httplib)
    rm -f "$prefix/include/httplib.h"
    install -m 644 "$src/httplib.h" "$prefix/include/httplib.h"
    cat >"$prefix/lib/pkgconfig/cpp-httplib.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib
Name: cpp-httplib
Description: A C++ HTTP server and client library (header only)
Version: 0.11.4
Cflags: -I\${includedir} -DCPPHTTPLIB_ZLIB_SUPPORT
Libs: -L\${libdir} -lz -lws2_32
EOF
}

# nlohmann/json is header-only and the same for every target: the host's package is linked into the prefix,
# since the cross compiler does not search /usr/include.
link_host_headers() {
    ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
}

link_host_headers
rm -f "$work/apt-updated"
for lib in zlib pcre2 utf8proc sqlite3 curl googletest httplib wx; do
    [ "$lib" = wx ] && [ "$with_wx" = 0 ] && continue
    case $lib in
        googletest) version=$(dpkg-query -W -f='${Version}' googletest) ;;
        # A change of the configuration makes a new stamp, so the library is built again.
        wx) version=${pins[wxwidgets3.2]}-$(wx_options | md5sum | cut -c1-8) ;;
        httplib) version=${pins[cpp-httplib]%% *} ;;
        *) version=${pins[$lib]%% *} ;;
    esac
    stamp="$lib-${version//:/_}"
    done_already "$stamp" && continue
    timed "$lib" "build_$lib"
    case $lib in
        wx) mark_done "$stamp" wxwidgets3.2 ;;
        httplib) mark_done "$stamp" cpp-httplib ;;
        *) mark_done "$stamp" "$lib" ;;
    esac
done
cw_log "dependencies ready in $prefix"
