#!/usr/bin/env python3
# Counts how much the composition root still does: member functions of MainComponent, one-line
# forwards, lambdas the root files set, and panel controls the root files reach into.
# Usage: scripts/count-root-shape.py [repository folder] [-v]
import glob, os, re, sys

root = next((a for a in sys.argv[1:] if not a.startswith('-')), '.')
verbose = '-v' in sys.argv

def strip_comments(text):
    return re.sub(r'//[^\n]*', '', text)

header = strip_comments(open(os.path.join(root, 'src/app/MainComponent.h')).read())
body = header[header.index('class MainComponent :'):]
declaration = re.compile(r'^(?:static\s+|virtual\s+|explicit\s+)?(?:[\w:<>,*&\s]+?\s+[&*]?)?(~?\w+)\s*\(')
members, inline_forwards, accessors = [], [], []
for line in (l.strip() for l in body.split('\n')):
    if not line or line.startswith(('#', 'public', 'private', 'protected', 'using', 'class ', 'JUCE_', '}', '{')):
        continue
    if line.startswith('std::function') or '=' in line.split('(')[0]:
        continue   # data members
    m = declaration.match(line)
    if not m or m.group(1) in ('MainComponent', '~MainComponent'):
        continue
    members.append(m.group(1))
    inline = re.search(r'\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?\{(.*)\}\s*$', line)
    if inline:
        # a body that calls something forwards; one that only names a member is an accessor
        (inline_forwards if '(' in inline.group(1) else accessors).append(m.group(1))

partials = sorted(glob.glob(os.path.join(root, 'src/**/MainComponent*.cpp'), recursive=True))
operations = open(os.path.join(root, 'src/app/MainComponentOperations.cpp')).read().split('\n')
one_line = re.compile(r'^\S.*\bMainComponent::(\w+)\s*\(.*\)\s*(?:const\s*)?(?:noexcept\s*)?\{.*\}\s*$')
forwards = [one_line.match(l).group(1) for l in operations if one_line.match(l)]
forwards_elsewhere = [one_line.match(l).group(1) for f in partials if not f.endswith('MainComponentOperations.cpp')
                      for l in open(f).read().split('\n') if one_line.match(l)]

lambda_start = re.compile(r'\[(?:this|&|=|[&=]?\s*\w+(?:\s*=\s*[^\],]+)?(?:\s*,\s*[&=]?\s*\w+(?:\s*=\s*[^\],]+)?)*)?\]\s*(?:\([^)]*\))?\s*(?:mutable\s*)?(?:->\s*[^{]+?)?\s*\{')
panels = r'(?:headerBar|middlePanel|setlistPanel|transportBar|bottomPanel|positionStrip|trackInfoPanel|legacyMidiPage)'
reach = re.compile(r'\b' + panels + r'(?:\.\w+)+(\s*\()?')
control = re.compile(r'(?:Button|Field|Label|Slider|Toggle|Selector|Chooser|Box|Editor)$')
lambdas, controls = 0, set()
for f in partials + [os.path.join(root, 'src/app/MainComponent.h')]:
    text = strip_comments(open(f).read())
    lambdas += len(lambda_start.findall(text))
    for m in reach.finditer(text):
        chain = m.group(0).rstrip('( ').split('.')
        if m.group(1):
            chain = chain[:-1]   # a call of the panel's own function
        for i in range(len(chain), 1, -1):
            if control.search(chain[i - 1]):
                controls.add('.'.join(chain[:i]))
                break

print('MainComponent.h member functions (without constructor and destructor):', len(members))
print('one-line forwards in MainComponentOperations.cpp:', len(forwards))
print('one-line bodies in the other MainComponent*.cpp files:', len(forwards_elsewhere))
print('inline forwards in MainComponent.h (a one-line body that calls):', len(inline_forwards))
print('inline accessors in MainComponent.h:', len(accessors))
print('lambdas written in the root files:', lambdas)
print('panel controls the root files reach into:', len(controls))
if verbose:
    print('forwards:', forwards)
    print('inline forwards:', inline_forwards)
    print('accessors:', accessors)
    print('controls:', sorted(controls))
