#!/usr/bin/perl
# Writes and lists Palm databases with Palm::PDB, a reader and writer that owes
# nothing to ours, so the tests can compare the two entry by entry.
#   palm_pdb.pl pack FILE      a resource database laid out as a track pack
#   palm_pdb.pl records FILE   a record database with application and sort info
#   palm_pdb.pl list FILE      what Palm::PDB reads back, one line per item
use strict;
use warnings;
use Palm::PDB;
use Palm::Raw;

# Palm::Raw takes any record database; let it take any resource database too.
Palm::PDB::RegisterPRCHandlers('Palm::Raw', ['', '']);

my ($command, $file) = @ARGV;
die "usage: $0 pack|records|list FILE\n" unless defined $file;

sub Level {
    my ($seed) = @_;
    return join '', map { chr(($seed * 31 + $_ * 7) % 256) } 0 .. 98;
}

if ($command eq 'pack') {
    my $pdb = Palm::Raw->new;
    $pdb->{name} = 'Peer-written pack';
    $pdb->{attributes}{resource} = 1;
    $pdb->{type} = 'Trck';
    $pdb->{creator} = 'Vtrl';
    $pdb->{version} = 2;
    push @{$pdb->{resources}}, { type => 'name', id => 0, data => "Written by a peer\0" };
    push @{$pdb->{resources}}, { type => 'lvl_', id => $_, data => Level($_) } for 0 .. 2;
    push @{$pdb->{resources}}, { type => 'tAIN', id => 1000, data => "ignored by the game" };
    $pdb->Write($file) or die "cannot write $file\n";
} elsif ($command eq 'records') {
    my $pdb = Palm::Raw->new;
    $pdb->{name} = 'Peer-written records';
    $pdb->{type} = 'DATA';
    $pdb->{creator} = 'Vtrl';
    $pdb->{appinfo} = "application info \x00\x01\x02\xff";
    $pdb->{sort} = "\x10\x20sort info";
    for my $i (0 .. 3) {
        my %attributes;
        $attributes{dirty} = 1 if $i % 2;
        $attributes{private} = 1 if $i == 2;
        push @{$pdb->{records}},
            { id => 0x012300 + $i * 0x1111, category => $i + 5, attributes => \%attributes,
              data => "record $i " x ($i + 1) };
    }
    $pdb->Write($file) or die "cannot write $file\n";
} elsif ($command eq 'list') {
    my $pdb = Palm::PDB->new;
    $pdb->Load($file);
    my $epoch = 2082844800;   # seconds from 1904 to 1970: the file counts from 1904
    printf "header %s %d %d %s %s %u %u %u %u\n", unpack('H*', $pdb->{name}),
        $pdb->{attributes}{resource} ? 1 : 0, $pdb->{version}, unpack('H*', $pdb->{type}),
        unpack('H*', $pdb->{creator}), ($pdb->{ctime} + $epoch) % 2**32,
        ($pdb->{mtime} + $epoch) % 2**32, ($pdb->{baktime} + $epoch) % 2**32, $pdb->{modnum};
    printf "appinfo %s\n", unpack('H*', $pdb->{appinfo} // '') if defined $pdb->{appinfo};
    printf "sort %s\n", unpack('H*', $pdb->{sort} // '') if defined $pdb->{sort};
    for my $r (@{$pdb->{resources} // []}) {
        printf "resource %s %d %s\n", unpack('H*', $r->{type}), $r->{id}, unpack('H*', $r->{data});
    }
    for my $r (@{$pdb->{records} // []}) {
        my $a = $r->{attributes};
        my $byte = ($r->{category} // 0) & 0x0f;
        $byte |= 0x80 if $a->{expunged};
        $byte |= 0x40 if $a->{dirty};
        $byte |= 0x20 if $a->{deleted};
        $byte |= 0x10 if $a->{private};
        printf "record %d %d %s\n", $byte, $r->{id}, unpack('H*', $r->{data});
    }
} else {
    die "unknown command $command\n";
}
