#include "space/license/spdx.h"

#include <array>
#include <string>
#include <unordered_map>

#include "core/text.h"

namespace license {

namespace {

// Every identifier of the SPDX License List as release 3.0.23 of npm's
// spdx-license-ids carries it (695 current ids and 26 deprecated ones),
// and BSD-Source-alt-GPL, which that release lacks. A licence that only
// allows non-commercial use, forbids derivatives or restricts who may use it
// counts as proprietary; share-alike licences of documents and data count as
// copyleft like their software kin.

constexpr std::array<std::string_view, 508> kPermissive = {
    "0BSD", "3D-Slicer-1.0", "AAL", "Abstyles", "AdaCore-doc", "Adobe-2006", "Adobe-Display-PostScript",
    "Adobe-Glyph", "Adobe-Utopia", "ADSL", "Advanced-Cryptics-Dictionary", "AFL-1.1", "AFL-1.2", "AFL-2.0",
    "AFL-2.1", "AFL-3.0", "Afmparse", "ALGLIB-Documentation", "AMD-newlib", "AMDPLPA", "AML", "AML-glslang",
    "AMPAS", "ANTLR-PD", "ANTLR-PD-fallback", "any-OSI", "any-OSI-perl-modules", "Apache-1.0", "Apache-1.1",
    "Apache-2.0", "APAFML", "App-s2p", "Artistic-1.0", "Artistic-1.0-cl8", "Artistic-1.0-Perl", "Artistic-2.0",
    "Artistic-dist", "Aspell-RU", "ASWF-Digital-Assets-1.0", "ASWF-Digital-Assets-1.1", "Baekmuk", "Bahyph", "Barr",
    "bcrypt-Solar-Designer", "Beerware", "Bitstream-Charter", "Bitstream-Vera", "blessing", "BlueOak-1.0.0",
    "Boehm-GC", "Boehm-GC-without-fee", "BOLA-1.1", "Borceux", "Brian-Gladman-2-Clause", "Brian-Gladman-3-Clause",
    "BSD-1-Clause", "BSD-2-Clause", "BSD-2-Clause-Darwin", "BSD-2-Clause-first-lines", "BSD-2-Clause-FreeBSD",
    "BSD-2-Clause-NetBSD", "BSD-2-Clause-Patent", "BSD-2-Clause-pkgconf-disclaimer", "BSD-2-Clause-Views",
    "BSD-3-Clause", "BSD-3-Clause-acpica", "BSD-3-Clause-Attribution", "BSD-3-Clause-Clear", "BSD-3-Clause-flex",
    "BSD-3-Clause-HP", "BSD-3-Clause-LBNL", "BSD-3-Clause-Modification", "BSD-3-Clause-No-Military-License",
    "BSD-3-Clause-No-Nuclear-License", "BSD-3-Clause-No-Nuclear-License-2014", "BSD-3-Clause-No-Nuclear-Warranty",
    "BSD-3-Clause-Open-MPI", "BSD-3-Clause-Sun", "BSD-3-Clause-Tso", "BSD-4-Clause", "BSD-4-Clause-Shortened",
    "BSD-4-Clause-UC", "BSD-4.3RENO", "BSD-4.3TAHOE", "BSD-Advertising-Acknowledgement",
    "BSD-Attribution-HPND-disclaimer", "BSD-Inferno-Nettverk", "BSD-Mark-Modifications", "BSD-Protection",
    "BSD-Source-alt-GPL", "BSD-Source-beginning-file", "BSD-Source-Code", "BSD-Systemics", "BSD-Systemics-W3Works",
    "BSL-1.0", "Buddy", "bzip2-1.0.5", "bzip2-1.0.6", "C-UDA-1.0", "Caldera", "Caldera-no-preamble", "CAPEC-tou",
    "Catharon", "CC-BY-1.0", "CC-BY-2.0", "CC-BY-2.5", "CC-BY-2.5-AU", "CC-BY-3.0", "CC-BY-3.0-AT", "CC-BY-3.0-AU",
    "CC-BY-3.0-DE", "CC-BY-3.0-IGO", "CC-BY-3.0-NL", "CC-BY-3.0-US", "CC-BY-4.0", "CC-PDDC", "CC-PDM-1.0",
    "CC0-1.0", "CDLA-Permissive-1.0", "CDLA-Permissive-2.0", "CERN-OHL-P-2.0", "CFITSIO", "check-cvs", "checkmk",
    "ClArtistic", "Clips", "CMU-Mach", "CMU-Mach-nodoc", "CNRI-Jython", "CNRI-Python", "CNRI-Python-GPL-Compatible",
    "COIL-1.0", "Community-Spec-1.0", "Condor-1.1", "Cornell-Lossless-JPEG", "CPOL-1.02", "Cronyx", "Crossword",
    "CryptoSwift", "CrystalStacker", "Cube", "curl", "cve-tou", "DEC-3-Clause", "diffmark", "DL-DE-BY-2.0",
    "DL-DE-ZERO-2.0", "DOC", "DocBook-DTD", "DocBook-Schema", "DocBook-Stylesheet", "DocBook-XML", "Dotseqn",
    "DRL-1.0", "DRL-1.1", "DSDP", "dtoa", "dvipdfm", "ECL-1.0", "ECL-2.0", "EFL-1.0", "EFL-2.0", "eGenix",
    "Entessa", "EPICS", "ESA-PL-permissive-2.4", "etalab-2.0", "EUDatagrid", "Eurosym", "Fair", "FBM", "FDK-AAC",
    "Ferguson-Twofish", "FreeBSD-DOC", "FSFAP", "FSFAP-no-warranty-disclaimer", "FSFUL", "FSFULLR", "FSFULLRSD",
    "FSFULLRWD", "FTL", "Furuseth", "fwlw", "Game-Programming-Gems", "GCR-docs", "GD", "generic-xts", "Giftware",
    "GL2PS", "Glulxe", "GLWTPL", "gnuplot", "Graphics-Gems", "gtkbook", "Gutmann", "HaskellReport", "HDF5",
    "hdparm", "HIDAPI", "HP-1986", "HP-1989", "HPND", "HPND-DEC", "HPND-doc", "HPND-doc-sell", "HPND-export-US",
    "HPND-export-US-acknowledgement", "HPND-export-US-modify", "HPND-export2-US", "HPND-Fenneberg-Livingston",
    "HPND-INRIA-IMAG", "HPND-Intel", "HPND-Kevlin-Henney", "HPND-Markus-Kuhn", "HPND-merchantability-variant",
    "HPND-MIT-disclaimer", "HPND-Netrek", "HPND-Pbmplus", "HPND-sell-MIT-disclaimer-xserver", "HPND-sell-regexpr",
    "HPND-sell-variant", "HPND-sell-variant-critical-systems", "HPND-sell-variant-MIT-disclaimer",
    "HPND-sell-variant-MIT-disclaimer-rev", "HPND-SMC", "HPND-UC", "HPND-UC-export-US", "HTMLTIDY",
    "hyphen-bulgarian", "IBM-pibs", "ICU", "IJG", "IJG-short", "ImageMagick", "iMatix", "Imlib2", "Info-ZIP",
    "Inner-Net-2.0", "InnoSetup", "Intel", "Intel-ACPI", "ISC", "ISC-Veillard", "ISO-permission", "Jam",
    "JasPer-2.0", "jove", "JPL-image", "JPNIC", "JSON", "Kastrup", "Kazlib", "Knuth-CTAN", "Latex2e",
    "Latex2e-translated-notice", "Leptonica", "Libpng", "libpng-1.6.35", "libpng-2.0", "libselinux-1.0", "libtiff",
    "libutil-David-Nugent", "LiLiQ-P-1.1", "Linux-man-pages-1-para", "Linux-man-pages-copyleft",
    "Linux-man-pages-copyleft-2-para", "Linux-man-pages-copyleft-var", "Linux-OpenIB", "LOOP", "LPD-document",
    "LPPL-1.0", "LPPL-1.1", "LPPL-1.2", "LPPL-1.3a", "LPPL-1.3c", "lsof", "Lucida-Bitmap-Fonts",
    "LZMA-SDK-9.11-to-9.20", "LZMA-SDK-9.22", "Mackerras-3-Clause", "Mackerras-3-Clause-acknowledgment", "magaz",
    "mailprio", "MakeIndex", "man2html", "Martin-Birgmeier", "McPhee-slideshow", "metamail", "Minpack", "MIPS",
    "MirOS", "MIT", "MIT-0", "MIT-advertising", "MIT-Click", "MIT-CMU", "MIT-enna", "MIT-feh", "MIT-Festival",
    "MIT-Khronos-old", "MIT-Modern-Variant", "MIT-open-group", "MIT-STK", "MIT-testregex", "MIT-Wu", "MITNFA",
    "MMIXware", "MPEG-SSG", "mpi-permissive", "mpich2", "mplus", "MS-LPL", "MS-PL", "MTLL", "MulanPSL-1.0",
    "MulanPSL-2.0", "Multics", "Mup", "NAIST-2003", "Naumen", "NBPL-1.0", "NCBI-PD", "NCL", "NCSA", "Net-SNMP",
    "NetCDF", "Newsletr", "ngrep", "NICTA-1.0", "NIST-PD", "NIST-PD-fallback", "NIST-PD-TNT", "NIST-Software",
    "NLOD-1.0", "NLOD-2.0", "NLPL", "Noweb", "NRL", "NTIA-PD", "NTP", "NTP-0", "Nunit", "O-UDA-1.0", "OAR",
    "ODC-By-1.0", "OFFIS", "OFL-1.0", "OFL-1.0-no-RFN", "OFL-1.0-RFN", "OFL-1.1", "OFL-1.1-no-RFN", "OFL-1.1-RFN",
    "OGC-1.0", "OGDL-Taiwan-1.0", "OGL-Canada-2.0", "OGL-UK-1.0", "OGL-UK-2.0", "OGL-UK-3.0", "OGTSL", "OLDAP-1.1",
    "OLDAP-1.2", "OLDAP-1.3", "OLDAP-1.4", "OLDAP-2.0", "OLDAP-2.0.1", "OLDAP-2.1", "OLDAP-2.2", "OLDAP-2.2.1",
    "OLDAP-2.2.2", "OLDAP-2.3", "OLDAP-2.4", "OLDAP-2.5", "OLDAP-2.6", "OLDAP-2.7", "OLDAP-2.8", "OLFL-1.3", "OML",
    "OpenMDW-1.0", "OpenPBS-2.3", "OpenSSL", "OpenSSL-standalone", "OpenVision", "OPL-UK-3.0", "OSC-1.0", "OSSP",
    "PADL", "ParaType-Free-Font-1.3", "PDDL-1.0", "PHP-3.0", "PHP-3.01", "Pixar", "pkgconf", "Plexus", "pnmstitch",
    "PostgreSQL", "PSF-2.0", "psfrag", "psutils", "Python-2.0", "Python-2.0.1", "python-ldap", "Qhull", "radvd",
    "Rdisc", "RSA-MD", "Ruby", "Ruby-pty", "SAX-PD", "SAX-PD-2.0", "Saxpath", "SCEA", "SchemeReport", "Sendmail",
    "Sendmail-8.23", "Sendmail-Open-Source-1.1", "SGI-B-2.0", "SGI-OpenGL", "SGMLUG-PM", "SGP4", "SHL-0.5",
    "SHL-0.51", "SL", "SMLNJ", "snprintf", "SOFA", "softSurfer", "Soundex", "Spencer-86", "Spencer-94",
    "Spencer-99", "ssh-keyscan", "SSH-OpenSSH", "SSH-short", "SSLeay-standalone", "StandardML-NJ", "Sun-PPP",
    "Sun-PPP-2000", "SunPro", "SWL", "swrule", "Symlinks", "TCL", "TCP-wrappers", "TekHVC", "TermReadKey",
    "ThirdEye", "threeparttable", "TMate", "TORQUE-1.1", "TPDL", "TrustedQSL", "TTWL", "TTYP0", "TU-Berlin-1.0",
    "TU-Berlin-2.0", "Ubuntu-font-1.0", "UCAR", "ulem", "UMich-Merit", "Unicode-3.0", "Unicode-DFS-2015",
    "Unicode-DFS-2016", "Unicode-TOU", "UnixCrypt", "Unlicense", "Unlicense-libtelnet", "Unlicense-libwhirlpool",
    "UPL-1.0", "URT-RLE", "Vixie-Cron", "VSL-1.0", "W3C", "W3C-19980720", "W3C-20150513", "w3m", "Widget-Workshop",
    "WordNet", "Wsuipa", "WTFNMFPL", "WTFPL", "wwl", "X11", "X11-distribute-modifications-variant",
    "X11-no-permit-persons", "X11-swapped", "Xdebug-1.03", "Xerox", "Xfig", "XFree86-1.1", "xinetd",
    "xkeyboard-config-Zinoviev", "xlock", "Xnet", "xpp", "XSkat", "xzoom", "YPL-1.0", "YPL-1.1", "Zed", "Zeeff",
    "Zend-2.0", "Zimbra-1.3", "Zimbra-1.4", "Zlib", "zlib-acknowledgement", "ZPL-1.1", "ZPL-2.0", "ZPL-2.1",
};

constexpr std::array<std::string_view, 99> kWeakCopyleft = {
    "APL-1.0", "APSL-1.0", "APSL-1.1", "APSL-1.2", "APSL-2.0", "Arphic-1999", "BitTorrent-1.0", "BitTorrent-1.1",
    "CAL-1.0-Combined-Work-Exception", "CATOSL-1.1", "CDDL-1.0", "CDDL-1.1", "CDL-1.0", "CDLA-Sharing-1.0",
    "CECILL-1.0", "CECILL-1.1", "CECILL-2.0", "CECILL-2.1", "CECILL-B", "CECILL-C", "CERN-OHL-W-2.0", "CPAL-1.0",
    "CPL-1.0", "CUA-OPL-1.0", "eCos-2.0", "EPL-1.0", "EPL-2.0", "ErlPL-1.1", "ESA-PL-weak-copyleft-2.4", "EUPL-1.0",
    "EUPL-1.1", "EUPL-1.2", "Frameworx-1.0", "FreeImage", "GPL-2.0-with-autoconf-exception",
    "GPL-2.0-with-bison-exception", "GPL-2.0-with-classpath-exception", "GPL-2.0-with-font-exception",
    "GPL-2.0-with-GCC-exception", "GPL-3.0-with-autoconf-exception", "GPL-3.0-with-GCC-exception", "gSOAP-1.3b",
    "Interbase-1.0", "IPA", "IPL-1.0", "LGPL-2.0", "LGPL-2.0-only", "LGPL-2.0-or-later", "LGPL-2.1",
    "LGPL-2.1-only", "LGPL-2.1-or-later", "LGPL-3.0", "LGPL-3.0-only", "LGPL-3.0-or-later", "LGPLLR", "LiLiQ-R-1.1",
    "LPL-1.0", "LPL-1.02", "MMPL-1.0.1", "Motosoto", "MPL-1.0", "MPL-1.1", "MPL-2.0",
    "MPL-2.0-no-copyleft-exception", "MS-RL", "NASA-1.3", "Nokia", "NOSL", "NPL-1.0", "NPL-1.1", "NPOSL-3.0",
    "OCCT-PL", "OCLC-2.0", "ODbL-1.0", "OPL-1.0", "OPUBL-1.0", "OSET-PL-2.1", "OSL-1.0", "OSL-1.1", "OSL-2.0",
    "OSL-2.1", "OSL-3.0", "RHeCos-1.1", "RPSL-1.0", "RSCPL", "SGI-B-1.0", "SGI-B-1.1", "SISSL", "SISSL-1.2",
    "SMPPL", "SNIA", "SPL-1.0", "SugarCRM-1.1.3", "TOSL", "TPL-1.0", "UCL-1.0", "Vim", "Watcom-1.0", "wxWindows",
};

// Short forms and suffixed forms stand side by side: GPL-3.0, GPL-3.0-only and GPL-3.0-or-later
// are three entries, because nothing here strips a suffix. A form with a plus sign, such as
// "GPL-3.0+", has no entry and gets no class as it stands. The CC-BY-SA identifiers belong here,
// but those that also carry NC are in kProprietary, since the limit on use outweighs the
// share-alike term.
constexpr std::array<std::string_view, 60> kStrongCopyleft = {
    "CC-BY-SA-1.0", "CC-BY-SA-2.0", "CC-BY-SA-2.0-UK", "CC-BY-SA-2.1-JP", "CC-BY-SA-2.5", "CC-BY-SA-3.0",
    "CC-BY-SA-3.0-AT", "CC-BY-SA-3.0-DE", "CC-BY-SA-3.0-IGO", "CC-BY-SA-4.0", "CC-SA-1.0", "CERN-OHL-1.1",
    "CERN-OHL-1.2", "CERN-OHL-S-2.0", "copyleft-next-0.3.0", "copyleft-next-0.3.1", "D-FSL-1.0",
    "ESA-PL-strong-copyleft-2.4", "GFDL-1.1", "GFDL-1.1-invariants-only", "GFDL-1.1-invariants-or-later",
    "GFDL-1.1-no-invariants-only", "GFDL-1.1-no-invariants-or-later", "GFDL-1.1-only", "GFDL-1.1-or-later",
    "GFDL-1.2", "GFDL-1.2-invariants-only", "GFDL-1.2-invariants-or-later", "GFDL-1.2-no-invariants-only",
    "GFDL-1.2-no-invariants-or-later", "GFDL-1.2-only", "GFDL-1.2-or-later", "GFDL-1.3", "GFDL-1.3-invariants-only",
    "GFDL-1.3-invariants-or-later", "GFDL-1.3-no-invariants-only", "GFDL-1.3-no-invariants-or-later",
    "GFDL-1.3-only", "GFDL-1.3-or-later", "GPL-1.0", "GPL-1.0-only", "GPL-1.0-or-later", "GPL-2.0", "GPL-2.0-only",
    "GPL-2.0-or-later", "GPL-3.0", "GPL-3.0-only", "GPL-3.0-or-later", "LAL-1.2", "LAL-1.3", "LiLiQ-Rplus-1.1",
    "NGPL", "QPL-1.0", "QPL-1.0-INRIA-2004", "SimPL-2.0", "Sleepycat", "SMAIL-GPL", "TAPR-OHL-1.0", "TGPPL-1.0",
    "VOSTROM",
};

// An identifier listed here must not be in kStrongCopyleft as well: that table is added to the map
// earlier, and its class would win without any message. The AGPL versions appear in three forms
// each, as the GPL ones do in the table above, so a new version needs all of its forms.
constexpr std::array<std::string_view, 12> kNetworkCopyleft = {
    "AGPL-1.0", "AGPL-1.0-only", "AGPL-1.0-or-later", "AGPL-3.0", "AGPL-3.0-only", "AGPL-3.0-or-later", "CAL-1.0",
    "Parity-6.0.0", "Parity-7.0.0", "RPL-1.1", "RPL-1.5", "SSPL-1.0",
};

// The restriction decides, whatever else the licence grants: CC-BY-NC-SA-4.0 is here although
// CC-BY-SA-4.0 is strong copyleft, and CC-BY-ND-4.0 is here although CC-BY-4.0 is permissive.
// Licences whose source can be read but whose use is limited, such as BUSL-1.1 and Elastic-2.0,
// are here for the same reason. Moving an identifier to or from this table changes two array
// sizes, not one.
constexpr std::array<std::string_view, 43> kProprietary = {
    "Aladdin", "BUSL-1.1", "CC-BY-NC-1.0", "CC-BY-NC-2.0", "CC-BY-NC-2.5", "CC-BY-NC-3.0", "CC-BY-NC-3.0-DE",
    "CC-BY-NC-4.0", "CC-BY-NC-ND-1.0", "CC-BY-NC-ND-2.0", "CC-BY-NC-ND-2.5", "CC-BY-NC-ND-3.0",
    "CC-BY-NC-ND-3.0-DE", "CC-BY-NC-ND-3.0-IGO", "CC-BY-NC-ND-4.0", "CC-BY-NC-SA-1.0", "CC-BY-NC-SA-2.0",
    "CC-BY-NC-SA-2.0-DE", "CC-BY-NC-SA-2.0-FR", "CC-BY-NC-SA-2.0-UK", "CC-BY-NC-SA-2.5", "CC-BY-NC-SA-3.0",
    "CC-BY-NC-SA-3.0-DE", "CC-BY-NC-SA-3.0-IGO", "CC-BY-NC-SA-4.0", "CC-BY-ND-1.0", "CC-BY-ND-2.0", "CC-BY-ND-2.5",
    "CC-BY-ND-3.0", "CC-BY-ND-3.0-DE", "CC-BY-ND-4.0", "Elastic-2.0", "FSL-1.1-ALv2", "FSL-1.1-MIT", "Glide",
    "Hippocratic-2.1", "IEC-Code-Components-EULA", "NCGL-UK-2.0", "PolyForm-Noncommercial-1.0.0",
    "PolyForm-Small-Business-1.0.0", "PPL", "SUL-1.0", "UnRAR",
};

}  // namespace

// Takes one bare identifier, with no trimming and no parsing. "apache-2.0" and "Apache-2.0" both
// give Permissive, while "Apache 2.0", "MIT " with its trailing blank and the expression "MIT OR
// Apache-2.0" give nothing. A caller with an expression has to split it first and combine the
// classes itself. The result is nullopt and not LicenseClass::Unknown, so that the caller can tell
// a text that is not on the list from a class and decide what to do next.
std::optional<LicenseClass> spdx_class(std::string_view id) {
    // Built once, on the first call, and kept until the program ends. The language makes a second
    // thread that arrives during the build wait for it, and afterwards the map is const and only
    // read, so calls from the scan thread and the UI thread need no lock. The lambda captures
    // nothing, which keeps the contents independent of the identifier that the first caller
    // happened to ask for.
    static const std::unordered_map<std::string, LicenseClass> classes = [] {
        // The keys are owned strings, not views into the tables: the lowered text is a temporary,
        // and a view of it would dangle as soon as emplace returned.
        std::unordered_map<std::string, LicenseClass> out;
        // The span lets one helper take all five tables, whose std::array types differ by their
        // size. Lowering happens here rather than in the tables, so an entry can be pasted in the
        // spelling of the list, such as "BlueOak-1.0.0", and is still found.
        auto add = [&](std::span<const std::string_view> ids, LicenseClass c) {
            for (std::string_view id : ids) out.emplace(core::ascii_lower(id), c);
        };
        // The order of these calls matters only for an identifier that is in two tables, or that
        // differs from another in case alone: emplace leaves an existing key as it is, so the
        // class added first stays. A new table needs its own line here, or its identifiers count
        // as not on the list.
        add(kPermissive, LicenseClass::Permissive);
        add(kWeakCopyleft, LicenseClass::WeakCopyleft);
        add(kStrongCopyleft, LicenseClass::StrongCopyleft);
        add(kNetworkCopyleft, LicenseClass::NetworkCopyleft);
        add(kProprietary, LicenseClass::Proprietary);
        return out;
    }();
    // The argument must be lowered by the same function as the keys. It folds ASCII letters only,
    // which is enough because the identifiers in the tables are plain ASCII.
    const auto found = classes.find(core::ascii_lower(id));
    // The usual outcome for free text from a package's metadata, so it is an ordinary result and
    // not an error.
    if (found == classes.end()) return std::nullopt;
    return found->second;
}

}  // namespace license
