# The Windows package (make windows-package): filled in below.
