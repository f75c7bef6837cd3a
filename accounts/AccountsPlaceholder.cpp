// Replaced by the data classes of this folder.
