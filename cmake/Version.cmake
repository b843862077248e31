# The one version number of the deliverable: the plug-in, cvnt.exe, their version resources and
# the release package carry it. Change it here only.
set(CVNT_VERSION 1.0.0)
# The company named in the version resources: the maker's own brand, the company key under which
# the plug-in keeps its setting (HKEY_LOCAL_MACHINE\Software\Corvane Tools\Pcm\..., the brand
# "cv" of cvntncf.dll in src/settings/Localize.cpp).
set(CVNT_COMPANY "Corvane Tools")
set(CVNT_COPYRIGHT "Copyright (C) 2026 ${CVNT_COMPANY}")
