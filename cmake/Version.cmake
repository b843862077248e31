# The one version number of the deliverable: the plug-in, cvnt.exe, their version resources and
# the release package carry it. Change it here only.
set(CVNT_VERSION 1.0.0)
