# cmake -DOUTPUT=FILE -DFILES="A|B|..." -P Sha256Sums.cmake: writes FILE in the format of
# sha256sum (the hash, two spaces, the file name without its folder; LF line ends), so that
# "sha256sum -c SHA256SUMS" checks the unpacked files, and certutil -hashfile or
# Get-FileHash on Windows give the same hashes.
set(text "")
string(REPLACE "|" ";" files "${FILES}")
foreach(file IN LISTS files)
  file(SHA256 ${file} hash)
  get_filename_component(name ${file} NAME)
  string(APPEND text "${hash}  ${name}\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
